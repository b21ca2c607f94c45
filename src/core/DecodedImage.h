#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

// The largest picture any texture file may hold: a side of 16384 and 4096 x 4096 pixels in all
// (64 MiB of RGBA). A file claiming more is damaged or not meant for this demo.
constexpr uint64_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 4096 * 4096;

// What an image decoder delivers: 8-bit RGBA, bottom row first.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Damage the decoder worked around (the picture is still delivered); empty when none.
  std::string damage;

  // The size rule of every format: what is wrong with a picture of this size, or an empty text.
  static std::string sizeProblem(uint64_t claimedWidth, uint64_t claimedHeight);
  // The one place a decoder gets its pixel memory: the size rule is checked first. Returns
  // what is wrong with the size, or an empty text once the pixels (all zero) exist.
  std::string allocate(uint64_t claimedWidth, uint64_t claimedHeight);
  unsigned char* row(int fromBottom) { return &rgba[static_cast<size_t>(fromBottom) * width * 4]; }
};

}  // namespace lumivane
