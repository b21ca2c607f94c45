#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lumivane {

// The sparks' glow levels, made by the compute runtime's threads from the sparks' image instead
// of by seven screen passes: on a software rasterizer each of those passes costs a whole
// screen's worth of fragment work, for an image that is mostly empty.
//
// The image is halved three times (level 0 is the image itself): the first halving takes one
// texel of each 2 x 2, as a nearest-filtered copy does; the others average the four, as a
// linear-filtered one does. Each level is then blurred by a 5 x 5 binomial kernel whose taps lie
// 1.2 texels apart: on the nearest-filtered level 0 they round to whole texels, on the others
// each tap is linearly filtered, as an 8-bit texture filter computes it (the weight in 256ths,
// the result rounded to 8 bits). Images are RGBA8, rows from the bottom (as glTexSubImage2D
// takes them), clamped at their edges.
class BloomPyramid {
 public:
  static constexpr int kLevels = 4;

  // The sparks' image is size x size; size is a multiple of 8.
  explicit BloomPyramid(int size);

  void Build(const std::uint8_t* image);

  // Level 0 has the image's size, each further one half the one before.
  int Size(int level) const { return size_ >> level; }
  const std::vector<std::uint8_t>& Blurred(int level) const { return blurred_[level]; }

 private:
  // A level's texels and which of its rows hold anything but zeros: only those are filtered.
  struct Level {
    const std::uint8_t* texels = nullptr;
    std::vector<std::uint8_t> rowLit;  // bytes, not bits: bands of rows write it side by side
  };

  // The image's lit rows; a halving finds those of its level as it goes.
  void FindLitRows();
  void Halve(int level);
  void BlurWholeTexels();
  void BlurFilteredTexels(int level);
  // Row y of level's image, or zeros where the row holds nothing.
  const std::uint8_t* SharpRow(int level, int y) const;

  int size_;
  std::array<Level, kLevels> levels_;
  std::array<std::vector<std::uint8_t>, kLevels> halved_;  // the texels of levels 1 and on
  std::array<std::vector<std::uint8_t>, kLevels> blurred_;
  std::vector<std::uint16_t> rowSums_;         // level 0's horizontal pass
  std::vector<std::uint8_t> rowTaps_;          // a level's horizontally filtered taps, tap by tap
  std::vector<std::uint8_t> zeros_;            // a row of zeros
};

}  // namespace lumivane
