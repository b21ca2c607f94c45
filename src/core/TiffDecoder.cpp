// TIFF through libtiff's RGBA reader, from memory. Before the raster is allocated the strips
// (or tiles) are checked against what the file really holds, so a small file cannot claim a
// huge picture.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/ImageDecoders.h"

namespace lumivane {
namespace {

struct TiffBytes {
  const unsigned char* data;
  uint64_t size;
  uint64_t at = 0;
  std::string fault;  // libtiff's first error message
};

tmsize_t ReadTiffBytes(thandle_t handle, void* into, tmsize_t count) {
  auto* bytes = static_cast<TiffBytes*>(handle);
  if (count <= 0 || bytes->at >= bytes->size) return 0;
  const uint64_t taken = std::min<uint64_t>(static_cast<uint64_t>(count), bytes->size - bytes->at);
  std::memcpy(into, bytes->data + bytes->at, taken);
  bytes->at += taken;
  return static_cast<tmsize_t>(taken);
}

tmsize_t WriteNoTiffBytes(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTiffBytes(thandle_t handle, toff_t offset, int whence) {
  auto* bytes = static_cast<TiffBytes*>(handle);
  const uint64_t base = whence == SEEK_CUR ? bytes->at : whence == SEEK_END ? bytes->size : 0;
  bytes->at = base + offset;
  return bytes->at;
}

int CloseTiffBytes(thandle_t) { return 0; }
toff_t TiffBytesSize(thandle_t handle) { return static_cast<TiffBytes*>(handle)->size; }
int MapNoTiffBytes(thandle_t, void**, toff_t*) { return 0; }
void UnmapNoTiffBytes(thandle_t, void*, toff_t) {}

int KeepFirstTiffError(TIFF*, void* handle, const char*, const char* format, va_list arguments) {
  auto* bytes = static_cast<TiffBytes*>(handle);
  if (bytes->fault.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    bytes->fault = text;
  }
  return 1;
}
int IgnoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Compressed pixels of real pictures stay far below this many decoded bytes per stored byte.
constexpr uint64_t kMaxCompressionRatio = 8192;

// Empty when every strip (or tile) lies inside the file and together they can hold the
// picture; else what is wrong. The sides have passed the size rule.
std::string CheckStoredData(TIFF* tiff, uint64_t fileSize, uint64_t width, uint64_t height) {
  const bool tiled = TIFFIsTiled(tiff);
  const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  if (!TIFFGetField(tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets ||
      !counts || pieces == 0) {
    return "the file does not say where its pixels are stored";
  }
  uint16_t bitsPerSample = 1, samplesPerPixel = 1, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  // Sides within the size rule keep this product far from wrapping.
  const uint64_t needed = (width * bitsPerSample * samplesPerPixel + 7) / 8 * height;
  uint64_t stored = 0;
  for (uint32_t i = 0; i < pieces; ++i) {
    if (offsets[i] > fileSize || counts[i] > fileSize - offsets[i])
      return "pixel data " + std::to_string(i) + " lies beyond the end of the file (" + std::to_string(fileSize) +
             " bytes)";
    stored = std::min(stored + counts[i], needed);  // enough is enough; no sum can wrap
  }
  const uint64_t ratio = compression == COMPRESSION_NONE ? 1 : kMaxCompressionRatio;
  if (stored < needed / ratio)
    return "the file stores " + std::to_string(stored) + " bytes of pixel data, too few for " +
           std::to_string(width) + " x " + std::to_string(height) + " pixels";
  return {};
}

// libtiff packs each pixel as R | G << 8 | B << 16 | A << 24; the record wants the bytes R, G, B, A.
void UnpackRgba(DecodedImage& out) {
  for (size_t at = 0; at < out.rgba.size(); at += 4) {
    uint32_t packed;
    std::memcpy(&packed, &out.rgba[at], 4);
    out.rgba[at + 0] = static_cast<unsigned char>(TIFFGetR(packed));
    out.rgba[at + 1] = static_cast<unsigned char>(TIFFGetG(packed));
    out.rgba[at + 2] = static_cast<unsigned char>(TIFFGetB(packed));
    out.rgba[at + 3] = static_cast<unsigned char>(TIFFGetA(packed));
  }
}

std::string ReadRaster(TIFF* tiff, TiffBytes& bytes, DecodedImage& out) {
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::string problem = DecodedImage::sizeProblem(width, height);
  if (problem.empty()) problem = CheckStoredData(tiff, bytes.size, width, height);
  if (problem.empty()) problem = out.allocate(width, height);
  if (!problem.empty()) return problem;
  // The raster is written straight into the pixel bytes (heap memory, aligned for any type).
  if (!TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(out.rgba.data()),
                                 ORIENTATION_BOTLEFT, 0)) {
    return bytes.fault.empty() ? "the pixels cannot be decoded" : bytes.fault;
  }
  UnpackRgba(out);
  return {};
}

}  // namespace

std::string DecodeTiff(const unsigned char* data, size_t size, DecodedImage& out) {
  TiffBytes bytes{data, size, 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstTiffError, &bytes);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreTiffWarning, nullptr);
  // "m": never map the handle as a file.
  TIFF* tiff = TIFFClientOpenExt("image", "rm", &bytes, ReadTiffBytes, WriteNoTiffBytes, SeekTiffBytes,
                                 CloseTiffBytes, TiffBytesSize, MapNoTiffBytes, UnmapNoTiffBytes, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return bytes.fault.empty() ? "not a TIFF file" : bytes.fault;
  const std::string problem = ReadRaster(tiff, bytes, out);
  TIFFClose(tiff);
  return problem;
}

}  // namespace lumivane
