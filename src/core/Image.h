#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lumivane {

// The pixels of one texture file: 8-bit RGBA, bottom row first (the row order OpenGL expects).
struct Image {
  double uniqueId = 0;  // id of the model file's texture object that names this file
  bool loaded = false;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // width x height x 4 bytes
  std::string path;                   // the file named for this record, loaded or not
};

using ImagePtr = std::shared_ptr<Image>;

// True when the name's last three characters, upper-cased, are JPG, PNG, GIF, TGA or TIF: the
// files loadImage can decode.
bool isLoadableImageName(const std::string& path);

// Decodes the file into the record. A file that cannot be decoded (or has another extension)
// leaves loaded false and prints nothing beyond the "LOAD IMG: " line on standard output; one
// line on standard error names the file and what is wrong, as for a picture decoded with damage.
bool loadImage(const std::string& path, Image& record);

}  // namespace lumivane
