// TGA, which no library for untrusted files reads, through stb_image built here with its TGA
// reader only. The header is read and the size rule checked first, and the file must hold
// every pixel its header declares: stb would make up the missing ones.
#include <climits>
#include <cstring>
#include <memory>

#include "core/ImageDecoders.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace lumivane {
namespace {

struct TgaHeader {
  unsigned idLength, colourMapType, imageType;
  unsigned mapLength, mapEntryBits;
  unsigned width, height, pixelBits;
};

unsigned Little16(const unsigned char* at) { return at[0] | at[1] << 8; }

TgaHeader ReadHeader(const unsigned char* data) {
  return {data[0], data[1], data[2], Little16(data + 5), data[7], Little16(data + 12), Little16(data + 14), data[16]};
}

constexpr size_t kHeaderBytes = 18;

// Where the pixel data ends: run-length packets (types 9 to 11) are walked through; 0 when the
// file ends first.
size_t PixelDataEnd(const unsigned char* data, size_t size, const TgaHeader& header) {
  const size_t pixelBytes = (header.pixelBits + 7) / 8;
  size_t at = kHeaderBytes + header.idLength +
              (header.colourMapType ? static_cast<size_t>(header.mapLength) * ((header.mapEntryBits + 7) / 8) : 0);
  const size_t pixels = static_cast<size_t>(header.width) * header.height;
  if (header.imageType < 9) {
    at += pixels * pixelBytes;
    return at <= size ? at : 0;
  }
  for (size_t done = 0; done < pixels;) {
    if (at >= size) return 0;
    const unsigned packet = data[at++];
    const size_t count = (packet & 0x7f) + 1;
    at += packet & 0x80 ? pixelBytes : count * pixelBytes;
    done += count;
  }
  return at <= size ? at : 0;
}

}  // namespace

std::string DecodeTga(const unsigned char* data, size_t size, DecodedImage& out) {
  if (size < kHeaderBytes) return "the file is shorter than a TGA header";
  if (size > static_cast<size_t>(INT_MAX)) return "the file is too large for a TGA picture";
  const TgaHeader header = ReadHeader(data);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels))
    return "not a TGA picture stb_image can read";
  std::string problem = DecodedImage::sizeProblem(header.width, header.height);
  if (!problem.empty()) return problem;
  if (PixelDataEnd(data, size, header) == 0) return "the file ends before the last pixel its header declares";
  const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) return "the pixels cannot be decoded";
  problem = out.allocate(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
  if (!problem.empty()) return problem;
  // stb delivers the top row first.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(out.row(height - 1 - y), pixels.get() + rowBytes * y, rowBytes);
  return {};
}

}  // namespace lumivane
