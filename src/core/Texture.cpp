#include "core/Texture.h"

namespace lumivane {

GLenum textureTarget(int kind) {
  switch (kind) {
    case kTexture1D:
      return GL_TEXTURE_1D;
    case kTexture3D:
      return GL_TEXTURE_3D;
    case kTextureCubeMap:
      return GL_TEXTURE_CUBE_MAP;
    default:
      return GL_TEXTURE_2D;
  }
}

void setLinearClampedSampling(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Texture::Texture(int kind_, bool doubleBuffered_) : doubleBuffered(doubleBuffered_), kind(kind_) {}

Texture::~Texture() {
  if (!ownsNames) return;
  const GLuint names[] = {firstName, secondName};
  for (GLuint textureName : names)
    if (textureName != 0) glDeleteTextures(1, &textureName);
}

TexturePtr wrapTexture(int kind, GLuint name) {
  auto texture = std::make_shared<Texture>(kind);
  texture->firstName = name;
  texture->ownsNames = false;
  return texture;
}

}  // namespace lumivane
