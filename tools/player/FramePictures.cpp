/*
 * Reads pixels back from OpenGL and writes them as PNG files. Both savers fill a buffer of three
 * bytes a pixel without row padding and end in WritePng, so they need a current GL context.
 */
#include "player/FramePictures.h"

#include <stb_image_write.h>

#include <cstdio>
#include <vector>

namespace lumivane {

namespace {

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<unsigned char>& rgb) {
  // The flag is global to stb, so it is set before each write.
  stbi_flip_vertically_on_write(1);  // GL's rows start at the bottom
  return stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

std::vector<unsigned char> RgbFromGrey(const std::vector<unsigned char>& grey) {
  std::vector<unsigned char> rgb(grey.size() * 3);
  for (size_t i = 0; i < grey.size(); ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
  return rgb;
}

}  // namespace

std::string PictureName(const std::string& what, double time) {
  char name[64];
  // Zero-padded to six characters, point included, so names with the same prefix sort by time
  // below 1000 s: 42.1 gives 042.10.
  std::snprintf(name, sizeof name, "-%06.2f-s.png", time);
  return what + name;
}

bool SaveFramebuffer(GLuint framebuffer, int width, int height, const std::filesystem::path& path) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // With GL's default alignment of 4, a row of 101 pixels (303 bytes) would take 304 and the read
  // would run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // This target resets the draw binding as well as the read binding.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return WritePng(path, width, height, rgb);
}

bool SaveTargetTexels(const RenderTargetTexture& texture, const std::filesystem::path& path) {
  // A cube map is bound as a whole but read one face at a time; `face` counts from +X, so 2 is +Y.
  const GLenum image = texture.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + texture.face
                                                             : GL_TEXTURE_2D;
  const size_t texels = static_cast<size_t>(texture.width) * texture.height;
  glBindTexture(texture.target, texture.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<unsigned char> rgb;
  if (texture.meaning == TexelMeaning::kDepth) {
    std::vector<unsigned char> grey(texels);
    glGetTexImage(image, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, grey.data());
    rgb = RgbFromGrey(grey);
  } else {
    rgb.resize(texels * 3);
    glGetTexImage(image, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  }
  glBindTexture(texture.target, 0);
  return WritePng(path, texture.width, texture.height, rgb);
}

}  // namespace lumivane
