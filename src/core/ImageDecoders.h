#pragma once

#include <cstddef>
#include <string>

#include "core/DecodedImage.h"

namespace lumivane {

// One decoder per file format, each from the file's bytes in memory. Each returns an empty
// text when `out` holds the picture, else what is wrong with the file; sizes go through
// DecodedImage::allocate before any pixel memory exists.
std::string DecodeJpeg(const unsigned char* data, size_t size, DecodedImage& out);
std::string DecodePng(const unsigned char* data, size_t size, DecodedImage& out);
std::string DecodeGif(const unsigned char* data, size_t size, DecodedImage& out);
std::string DecodeTiff(const unsigned char* data, size_t size, DecodedImage& out);
std::string DecodeTga(const unsigned char* data, size_t size, DecodedImage& out);

}  // namespace lumivane
