#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>

#include "core/Image.h"

namespace lumivane {

// Which texture target a texture binds to.
enum TextureKind : int {
  kTexture1D = 1,
  kTexture2D = 2,
  kTexture3D = 3,
  kTextureCubeMap = 4,
};

// GL_TEXTURE_1D, _2D, _3D or _CUBE_MAP for a kind; GL_TEXTURE_2D for anything else.
GLenum textureTarget(int kind);

// Linear filtering and clamp-to-edge wrapping along s and t for the texture bound to target.
void setLinearClampedSampling(GLenum target);

// Base of everything the renderer binds to a texture unit: image textures, the transfer ramp,
// the video texture and the framebuffer objects. A double-buffered texture has two GL textures
// that alternate: `current` says which one is being written, the other is the one read.
// GL names are created lazily by the renderer's load operations; the destructor deletes them,
// unless the texture only names a GL texture that belongs to someone else.
class Texture {
 public:
  explicit Texture(int kind, bool doubleBuffered = false);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  GLuint GetTexName() const { return firstName; }
  GLenum target() const { return textureTarget(kind); }
  // The texture bound for reading: the second when double-buffered and current is not 1.
  GLuint readName() const { return doubleBuffered && current != 1 ? secondName : firstName; }
  // The texture being written: the second when double-buffered and current is non-zero.
  GLuint writtenName() const { return doubleBuffered && current != 0 ? secondName : firstName; }
  void flip() { current = current == 0 ? 1 : 0; }

  bool doubleBuffered;
  int current = 0;
  int kind;
  std::string name;
  GLuint firstName = 0, secondName = 0;
  ImagePtr image;  // only for image textures
  bool ownsNames = true;
};

using TexturePtr = std::shared_ptr<Texture>;

// A texture of `kind` that names the GL texture `name` without owning it: its destructor leaves
// the GL texture to whoever created it.
TexturePtr wrapTexture(int kind, GLuint name);

}  // namespace lumivane
