// libFuzzer target: any bytes through one image decoder, chosen at build time with
// -DIMAGE_DECODER=DecodeJpeg (DecodePng, DecodeGif, DecodeTiff, DecodeTga). Built by fuzz/run_fuzzers.sh.

#include <cstddef>
#include <cstdint>

#include "core/ImageDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumivane::DecodedImage image;
  if (lumivane::IMAGE_DECODER(data, size, image).empty() && !image.rgba.empty()) {
    // Every pixel delivered must be readable.
    volatile unsigned char sum = 0;
    for (unsigned char byte : image.rgba) sum = static_cast<unsigned char>(sum + byte);
  }
  return 0;
}
