// GIF through giflib, first picture only, read record by record so that no frame is allocated
// at a size the file merely claims.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ImageDecoders.h"

namespace lumivane {
namespace {

struct GifBytes {
  const unsigned char* data;
  size_t size;
  size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* bytes = static_cast<GifBytes*>(gif->UserData);
  const size_t taken = std::min(static_cast<size_t>(std::max(count, 0)), bytes->size - bytes->at);
  std::memcpy(into, bytes->data + bytes->at, taken);
  bytes->at += taken;
  return static_cast<int>(taken);
}

// giflib has no text for some of its failures (a picture that ends early leaves no code).
std::string GifFault(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "the picture data is damaged (giflib error " + std::to_string(error) + ")";
}
std::string GifFault(const GifFileType& gif) { return GifFault(gif.Error); }

// Rows of an interlaced picture come in four passes: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
  return rows;
}

// Copies one decoded row onto the canvas; parts outside the canvas, transparent pixels and
// indices beyond the colour table leave the canvas transparent.
void PaintRow(const std::vector<GifPixelType>& indices, int screenRow, const GifImageDesc& frame,
              const ColorMapObject& colours, int transparent, DecodedImage& out) {
  if (screenRow < 0 || screenRow >= out.height) return;
  unsigned char* row = out.row(out.height - 1 - screenRow);
  for (int x = 0; x < frame.Width; ++x) {
    const int column = frame.Left + x;
    const int index = indices[static_cast<size_t>(x)];
    if (column >= out.width || index == transparent || index >= colours.ColorCount) continue;
    const GifColorType& colour = colours.Colors[index];
    unsigned char* pixel = row + static_cast<size_t>(column) * 4;
    pixel[0] = colour.Red;
    pixel[1] = colour.Green;
    pixel[2] = colour.Blue;
    pixel[3] = 255;
  }
}

std::string ReadFirstPicture(GifFileType& gif, int transparent, DecodedImage& out) {
  if (DGifGetImageDesc(&gif) == GIF_ERROR) return GifFault(gif);
  const GifImageDesc& frame = gif.Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif.SColorMap;
  if (!colours) return "the picture has no colour table";
  if (frame.Width <= 0 || frame.Height <= 0) return "the first picture holds no pixels";
  std::vector<GifPixelType> indices(static_cast<size_t>(frame.Width));
  for (const int y : RowOrder(frame.Height, frame.Interlace)) {
    if (DGifGetLine(&gif, indices.data(), frame.Width) == GIF_ERROR) return GifFault(gif);
    PaintRow(indices, frame.Top + y, frame, *colours, transparent, out);
  }
  return {};
}

std::string ReadCanvas(GifFileType& gif, DecodedImage& out) {
  std::string problem = out.allocate(static_cast<uint64_t>(std::max(gif.SWidth, 0)),
                                     static_cast<uint64_t>(std::max(gif.SHeight, 0)));
  if (!problem.empty()) return problem;
  int transparent = NO_TRANSPARENT_COLOR;
  while (true) {
    GifRecordType record;
    if (DGifGetRecordType(&gif, &record) == GIF_ERROR) return GifFault(gif);
    if (record == IMAGE_DESC_RECORD_TYPE) return ReadFirstPicture(gif, transparent, out);
    if (record == TERMINATE_RECORD_TYPE) return "the file ends before its first picture";
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR) return GifFault(gif);
    GraphicsControlBlock control;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      transparent = control.TransparentColor;
    while (block)
      if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR) return GifFault(gif);
  }
}

}  // namespace

std::string DecodeGif(const unsigned char* data, size_t size, DecodedImage& out) {
  GifBytes bytes{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadGifBytes, &error);
  if (!gif) return GifFault(error);
  const std::string problem = ReadCanvas(*gif, out);
  DGifCloseFile(gif, &error);
  return problem;
}

}  // namespace lumivane
