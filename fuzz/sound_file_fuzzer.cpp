// libFuzzer target: any bytes as a sound file through the decoder the sound manager uses.
// Built by fuzz/run_fuzzers.sh.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "sound/DecodedSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumivane::DecodedSound sound;
  std::string error;
  lumivane::DecodeSoundFile(WriteFuzzInput(data, size, ".snd"), sound, error);
  return 0;
}
