#pragma once

#include <GL/glew.h>

#include <vector>

#include "core/Texture.h"

namespace lumivane {

// An off-screen render target: a depth texture and one or more colour textures (the first is the
// Texture's own name; the others are extraColourTextures), optionally in two sets that ping-pong
// so a pass can read the previous result while writing the next.
class FBO : public Texture {
 public:
  // mipmapMode: 0 none, 1 mipmaps, 2 mipmaps and the maximum anisotropy.
  FBO(int width, int height, bool doubleBuffered, GLenum internalFormat, GLenum minFilter,
      GLenum magFilter, int mipmapMode, int colourTextureCount);
  ~FBO() override;

  // A framebuffer that draws into `colour`'s first texture, depth-tested against `depth`'s depth
  // texture, owning neither: a pass can test against another pass's depth without a copy of it.
  // Its passes draw with depth writes off, so that depth is not among its written textures.
  static std::shared_ptr<FBO> overTexturesOf(const FBO& colour, const FBO& depth);

  // The framebuffer a pass writes: the second when double-buffered and current is non-zero.
  GLuint writtenFramebuffer() const {
    return doubleBuffered && current != 0 ? secondFramebuffer : framebuffer;
  }
  // The colour and depth textures a pass writes through writtenFramebuffer().
  std::vector<GLuint> writtenTextures() const;
  // Attach a face of this target's depth and written colour cube maps to the bound framebuffer.
  void attachCubeFace(int face) const;
  // Attach a slice of this target's written 3D colour texture to the bound framebuffer.
  void attachVolumeLayer(int layer) const;

  GLuint framebuffer = 0;
  GLuint secondFramebuffer = 0;
  GLuint secondDepthTexture = 0;
  GLuint depthTexture = 0;
  std::vector<GLenum> drawBuffers;
  int width, height;
  int layerCount = 1;
  GLenum format = GL_RGBA;
  GLenum internalFormat;
  GLenum minFilter, magFilter;
  int mipmapMode;
  int colourTextureCount;
  bool depthOnlyTested = false;  // see overTexturesOf
  std::vector<TexturePtr> extraColourTextures;

 protected:
  // For targets that build their own textures (cube maps, volumes): fields only, no GL work.
  FBO(int kind, int width, int height, int layerCount, GLenum internalFormat);

 private:
  struct TextureSet {
    GLuint depth = 0, colour = 0, framebuffer = 0;
  };
  TextureSet buildSet();
  GLuint newTexture(GLenum internalFormat, GLenum sourceFormat, float maxAnisotropy) const;
};

using FBOPtr = std::shared_ptr<FBO>;

// What a framebuffer status reports on the console; null for a complete one (or an unknown one).
const char* framebufferStatusMessage(GLenum status);
// Prints the message of the bound framebuffer's status, if any.
void reportFramebufferStatus();

}  // namespace lumivane
