// libFuzzer target: any bytes as a video file: open, a few frames forward, then back to the
// first, as the video texture's loop does. Built by fuzz/run_fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInputFile.h"
#include "core/VideoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kWidth = 32, kHeight = 24;
  std::string problem;
  auto decoder = lumivane::VideoDecoder::Open(WriteFuzzInput(data, size, ".avi"), kWidth, kHeight, &problem);
  if (!decoder) return 0;
  std::vector<uint8_t> target(kWidth * kHeight * 3);
  for (int frame : {0, 1, 3, 0}) decoder->ReadFrame(frame, target.data());
  return 0;
}
