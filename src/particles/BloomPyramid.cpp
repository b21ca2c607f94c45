#include "particles/BloomPyramid.h"

#include <algorithm>
#include <cstring>

#include "compute/HelperTeam.h"

namespace lumivane {

namespace {

constexpr int kChannels = 4;
constexpr int kBandRows = 8;
constexpr int kTaps = 5;  // -2 .. 2 steps along each axis
// The binomial kernel in sixteenths; a tap of the 5 x 5 weighs the product of its two / 256.
constexpr int kWeights[kTaps] = {1, 4, 6, 4, 1};
// The tap 1.2 texels times its step from a texel centre: the texel before it (relative) and the
// filter's weight of the one after, in 256ths, the coordinate taken to 8 fractional bits.
constexpr int kTapTexel[kTaps] = {-3, -2, 0, 1, 2};
constexpr int kTapWeight[kTaps] = {153, 204, 0, 51, 102};
constexpr int kReach = 3;  // the furthest a tap's texels lie from its centre, in texels
constexpr int kHalfWeight = 128;

// From a to b by weight / 256, rounded, as an 8-bit texture filter does. Every term fits in 16
// bits (at most 255 * 256 + 128), which lets the compiler work on twice as many at once.
inline std::uint16_t Lerp8(std::uint16_t a, std::uint16_t b, std::uint16_t weight) {
  const auto aWeighted = static_cast<std::uint16_t>(a * static_cast<std::uint16_t>(256 - weight));
  const auto bWeighted = static_cast<std::uint16_t>(b * weight);
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(aWeighted + bWeighted + 128) >> 8);
}

// band(firstRow, endRow) for the bands of rows that cover [0, rows).
template <typename Band>
void ForEachBand(int rows, const Band& band) {
  const int bands = (rows + kBandRows - 1) / kBandRows;
  HelperTeam::Shared().Share(static_cast<std::uint32_t>(bands), [&](std::uint32_t b) {
    const int first = static_cast<int>(b) * kBandRows;
    band(first, std::min(rows, first + kBandRows));
  });
}

size_t Bytes(int size) { return static_cast<size_t>(size) * size * kChannels; }

// A row of size texels, with kReach texels beyond either edge repeated from it.
void PadRow(const std::uint8_t* row, int size, std::uint8_t* padded) {
  for (int p = 0; p < kReach; ++p) {
    std::memcpy(padded + p * kChannels, row, kChannels);
    std::memcpy(padded + (kReach + size + p) * kChannels, row + (size - 1) * kChannels, kChannels);
  }
  std::memcpy(padded + kReach * kChannels, row, static_cast<size_t>(size) * kChannels);
}

}  // namespace

BloomPyramid::BloomPyramid(int size)
    : size_(size),
      rowSums_(Bytes(size)),
      rowTaps_(kTaps * Bytes(size / 2)),
      zeros_(static_cast<size_t>(size + 2 * kReach) * kChannels) {
  for (int level = 0; level < kLevels; ++level) {
    if (level > 0) halved_[level].resize(Bytes(Size(level)));
    blurred_[level].resize(Bytes(Size(level)));
    levels_[level].rowLit.resize(Size(level));
  }
}

void BloomPyramid::Build(const std::uint8_t* image) {
  levels_[0].texels = image;
  FindLitRows();
  for (int level = 1; level < kLevels; ++level) Halve(level);
  BlurWholeTexels();
  for (int level = 1; level < kLevels; ++level) BlurFilteredTexels(level);
}

void BloomPyramid::FindLitRows() {
  Level& image = levels_[0];
  const size_t rowBytes = static_cast<size_t>(size_) * kChannels;
  ForEachBand(size_, [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      const std::uint8_t* row = image.texels + y * rowBytes;
      image.rowLit[y] = std::any_of(row, row + rowBytes, [](std::uint8_t texel) { return texel != 0; });
    }
  });
}

const std::uint8_t* BloomPyramid::SharpRow(int level, int y) const {
  const Level& l = levels_[level];
  return l.rowLit[y] ? l.texels + static_cast<size_t>(y) * Size(level) * kChannels : zeros_.data();
}

void BloomPyramid::Halve(int level) {
  const int size = Size(level);
  const size_t rowBytes = static_cast<size_t>(size) * kChannels;
  std::uint8_t* target = halved_[level].data();
  Level& halved = levels_[level];
  const Level& source = levels_[level - 1];
  ForEachBand(size, [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      std::uint8_t* out = target + y * rowBytes;
      if (!source.rowLit[2 * y] && !source.rowLit[2 * y + 1]) {
        std::memset(out, 0, rowBytes);
        halved.rowLit[y] = 0;
        continue;
      }
      const std::uint8_t* row0 = SharpRow(level - 1, 2 * y);
      const std::uint8_t* row1 = SharpRow(level - 1, 2 * y + 1);
      std::uint8_t lit = 0;
      for (size_t b = 0; b < rowBytes; ++b) {
        const size_t left = 2 * b - b % kChannels, right = left + kChannels;
        // The nearest texel of the halving's sample point, which lies on the texels' corner, is
        // the one above and right of it; the linear filter weighs the four alike.
        out[b] = static_cast<std::uint8_t>(
            level == 1 ? row1[right]
                       : Lerp8(Lerp8(row0[left], row0[right], kHalfWeight), Lerp8(row1[left], row1[right], kHalfWeight),
                               kHalfWeight));
        lit |= out[b];
      }
      halved.rowLit[y] = lit;
    }
  });
  halved.texels = target;
}

// Level 0 is nearest-filtered: every tap is a whole texel, so the kernel is a sum of integers,
// taken along the rows and then down the columns. Sixteen bits hold every sum (at most 256 * 255).
void BloomPyramid::BlurWholeTexels() {
  const int size = size_;
  const size_t rowBytes = static_cast<size_t>(size) * kChannels;
  const Level& level = levels_[0];
  ForEachBand(size, [&](int firstRow, int endRow) {
    std::vector<std::uint8_t> padded(zeros_.size());
    for (int y = firstRow; y < endRow; ++y) {
      if (!level.rowLit[y]) continue;
      PadRow(level.texels + y * rowBytes, size, padded.data());
      const std::uint8_t* centre = padded.data() + kReach * kChannels;
      std::uint16_t* sums = rowSums_.data() + y * rowBytes;
      for (size_t b = 0; b < rowBytes; ++b) {
        std::uint16_t sum = 0;
        for (int i = 0; i < kTaps; ++i) sum += kWeights[i] * centre[b + (i - 2) * kChannels];
        sums[b] = sum;
      }
    }
  });
  ForEachBand(size, [&](int firstRow, int endRow) {
    std::vector<std::uint16_t> total(rowBytes);
    for (int y = firstRow; y < endRow; ++y) {
      std::fill(total.begin(), total.end(), 0);
      for (int j = 0; j < kTaps; ++j) {
        const int row = std::clamp(y + j - 2, 0, size - 1);
        if (!level.rowLit[row]) continue;
        const std::uint16_t* sums = rowSums_.data() + row * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b) total[b] += kWeights[j] * sums[b];
      }
      std::uint8_t* out = blurred_[0].data() + y * rowBytes;
      for (size_t b = 0; b < rowBytes; ++b) out[b] = static_cast<std::uint8_t>((total[b] + 128) >> 8);
    }
  });
}

// Each tap filters between two texels along the row, then between two such rows, rounding to
// 8 bits after each, so the 25 taps are filtered one by one; the horizontal filtering is shared by
// the rows that use it.
void BloomPyramid::BlurFilteredTexels(int level) {
  const int size = Size(level);
  const size_t rowBytes = static_cast<size_t>(size) * kChannels;
  const Level& sharp = levels_[level];
  auto taps = [&](int tap, int row) { return rowTaps_.data() + (static_cast<size_t>(tap) * size + row) * rowBytes; };
  ForEachBand(size, [&](int firstRow, int endRow) {
    std::vector<std::uint8_t> padded(zeros_.size());
    for (int y = firstRow; y < endRow; ++y) {
      if (!sharp.rowLit[y]) continue;
      PadRow(sharp.texels + y * rowBytes, size, padded.data());
      for (int i = 0; i < kTaps; ++i) {
        const std::uint8_t* before = padded.data() + (kReach + kTapTexel[i]) * kChannels;
        const std::uint8_t* after = before + kChannels;
        std::uint8_t* filtered = taps(i, y);
        for (size_t b = 0; b < rowBytes; ++b)
          filtered[b] = static_cast<std::uint8_t>(Lerp8(before[b], after[b], kTapWeight[i]));
      }
    }
  });
  auto tapRow = [&](int tap, int row) { return sharp.rowLit[row] ? taps(tap, row) : zeros_.data(); };
  ForEachBand(size, [&](int firstRow, int endRow) {
    std::vector<std::uint16_t> total(rowBytes);
    for (int y = firstRow; y < endRow; ++y) {
      std::fill(total.begin(), total.end(), 0);
      for (int j = 0; j < kTaps; ++j) {
        const int low = std::clamp(y + kTapTexel[j], 0, size - 1);
        const int high = std::clamp(y + kTapTexel[j] + 1, 0, size - 1);
        if (!sharp.rowLit[low] && !sharp.rowLit[high]) continue;
        for (int i = 0; i < kTaps; ++i) {
          const std::uint8_t* below = tapRow(i, low);
          const std::uint8_t* above = tapRow(i, high);
          const std::uint16_t weight = static_cast<std::uint16_t>(kWeights[i] * kWeights[j]);
          for (size_t b = 0; b < rowBytes; ++b) total[b] += weight * Lerp8(below[b], above[b], kTapWeight[j]);
        }
      }
      std::uint8_t* out = blurred_[level].data() + y * rowBytes;
      for (size_t b = 0; b < rowBytes; ++b) out[b] = static_cast<std::uint8_t>((total[b] + 128) >> 8);
    }
  });
}

}  // namespace lumivane
