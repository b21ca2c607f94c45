#pragma once

#include <filesystem>
#include <vector>

namespace lumivane::test {

// An RGB picture, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// Empty (0 x 0) when the file cannot be read.
Picture LoadPicture(const std::filesystem::path& path);
bool SavePicture(const Picture& picture, const std::filesystem::path& path);

// Each output pixel the mean of a factor x factor block, so that references stay small and a
// one-pixel shift of an edge does not count as a change.
Picture Downscale(const Picture& picture, int factor);

struct FrameDifference {
  double worstChannelMean = 0;  // mean absolute difference of the worst of R, G and B (0..255)
  double shareBeyond = 0;       // share of pixels with a channel differing by more than the threshold
};

// Pictures of different sizes differ completely.
FrameDifference Compare(const Picture& a, const Picture& b, int threshold);

}  // namespace lumivane::test
