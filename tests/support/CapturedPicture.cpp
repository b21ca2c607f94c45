/*
 * Loads an image file as tightly packed RGB bytes, or returns an empty picture if loading fails.
 */
#include "support/CapturedPicture.h"

#include <stb_image.h>

namespace lumivane::test {

CapturedPicture LoadCapturedPicture(const std::string& path) {
  CapturedPicture picture;
  int channels = 0;
  // The final 3 requests RGB whatever the file stores; channels receives the file's own count.
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (!pixels) return {};
  picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
  stbi_image_free(pixels);
  return picture;
}

}  // namespace lumivane::test
