#include "core/Image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/Console.h"
#include "core/FileContents.h"
#include "core/ImageDecoders.h"
#include "core/PrintableText.h"

namespace lumivane {

namespace {

std::string UpperExtension(const std::string& path) {
  std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

using ImageDecoder = std::string (*)(const unsigned char*, size_t, DecodedImage&);

ImageDecoder DecoderFor(const std::string& path) {
  static const struct {
    const char* extension;
    ImageDecoder decoder;
  } kDecoders[] = {{"JPG", DecodeJpeg}, {"PNG", DecodePng}, {"GIF", DecodeGif},
                   {"TGA", DecodeTga},  {"TIF", DecodeTiff}};
  const std::string extension = UpperExtension(path);
  for (const auto& known : kDecoders)
    if (extension == known.extension) return known.decoder;
  return nullptr;
}

// What went wrong goes to the error stream; the progress lines stay as they were.
bool Refuse(const std::string& path, const std::string& problem) {
  PrintError("Cannot load the image ", PrintableText(path), ": ", PrintableText(problem));
  return false;
}

}  // namespace

bool isLoadableImageName(const std::string& path) { return DecoderFor(path) != nullptr; }

bool loadImage(const std::string& path, Image& record) {
  PrintLine("LOAD IMG: ", PrintableText(path));
  record.path = path;
  const ImageDecoder decoder = DecoderFor(path);
  if (!decoder) return Refuse(path, "the file type is not one of JPG, PNG, GIF, TGA, TIF");
  errno = 0;
  const std::optional<std::string> file = ReadWholeFile(path);
  if (!file) return Refuse(path, errno ? std::strerror(errno) : "the file cannot be read");
  DecodedImage decoded;
  const std::string problem =
      decoder(reinterpret_cast<const unsigned char*>(file->data()), file->size(), decoded);
  if (!problem.empty()) return Refuse(path, problem);
  if (!decoded.damage.empty())
    PrintError("The image ", PrintableText(path), " is damaged (", PrintableText(decoded.damage),
               "); the rest of the picture is made up");
  record.width = decoded.width;
  record.height = decoded.height;
  PrintLine("IMG WIDTH: ", record.width, " HEIGHT: ", record.height);
  record.pixels = std::move(decoded.rgba);
  record.loaded = true;
  return true;
}

}  // namespace lumivane
