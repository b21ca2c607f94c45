// PNG through libpng's simplified reader: the header first, the pixels only once the size is
// accepted.
#include <png.h>

#include "core/ImageDecoders.h"

namespace lumivane {

std::string DecodePng(const unsigned char* data, size_t size, DecodedImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return image.message;
  std::string problem = out.allocate(image.width, image.height);
  if (!problem.empty()) {
    png_image_free(&image);
    return problem;
  }
  image.format = PNG_FORMAT_RGBA;
  // A negative stride asks for the bottom row first in the buffer.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) return image.message;
  return {};
}

}  // namespace lumivane
