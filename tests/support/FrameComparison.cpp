#include "support/FrameComparison.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>

namespace lumivane::test {

Picture LoadPicture(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 3);
  if (!pixels) return {};
  picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
  stbi_image_free(pixels);
  return picture;
}

bool SavePicture(const Picture& picture, const std::filesystem::path& path) {
  stbi_flip_vertically_on_write(0);
  return stbi_write_png(path.string().c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3) != 0;
}

Picture Downscale(const Picture& picture, int factor) {
  Picture small;
  small.width = picture.width / factor;
  small.height = picture.height / factor;
  small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += picture.rgb[((static_cast<size_t>(y) * factor + dy) * picture.width + x * factor + dx) * 3 + c];
        small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
            static_cast<unsigned char>((sum + factor * factor / 2) / (factor * factor));
      }
  return small;
}

FrameDifference Compare(const Picture& a, const Picture& b, int threshold) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return {255, 1};
  double sums[3] = {0, 0, 0};
  size_t beyond = 0;
  const size_t pixels = a.rgb.size() / 3;
  for (size_t p = 0; p < pixels; ++p) {
    bool differs = false;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(a.rgb[p * 3 + c] - b.rgb[p * 3 + c]);
      sums[c] += d;
      differs = differs || d > threshold;
    }
    beyond += differs ? 1 : 0;
  }
  FrameDifference difference;
  difference.worstChannelMean = *std::max_element(sums, sums + 3) / static_cast<double>(pixels);
  difference.shareBeyond = static_cast<double>(beyond) / static_cast<double>(pixels);
  return difference;
}

}  // namespace lumivane::test
