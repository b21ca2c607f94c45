#include "core/FBO.h"

#include <algorithm>

#include "core/Console.h"
#include "core/ContentVersions.h"

namespace lumivane {

namespace {

// The context may lack anisotropic filtering; querying its limit would then raise an error.
float MaxAnisotropy() {
  float maximum = 0.0f;
  if (GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic)
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
  return maximum;
}

// A new framebuffer over the depth texture and the colour textures in draw-buffer order.
GLuint FramebufferOver(GLuint depth, const std::vector<GLuint>& colours) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  for (size_t k = 0; k < colours.size(); ++k)
    glFramebufferTexture2D(GL_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + k), GL_TEXTURE_2D,
                           colours[k], 0);
  reportFramebufferStatus();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return framebuffer;
}

}  // namespace

const char* framebufferStatusMessage(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      return "Incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "Missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
      return "Incomplete read buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
      return "GL_FRAMEBUFFER_COMPLETE f\xc3\xbcr Blur Effekt konnte ned benutzt werden";
    case GL_FRAMEBUFFER_UNSUPPORTED:
      return "Framebufferobjects unsupported";
    default:
      return nullptr;
  }
}

void reportFramebufferStatus() {
  if (const char* message = framebufferStatusMessage(glCheckFramebufferStatus(GL_FRAMEBUFFER)))
    PrintLine(message);
}

FBO::FBO(int width_, int height_, bool doubleBuffered_, GLenum internalFormat_, GLenum minFilter_,
         GLenum magFilter_, int mipmapMode_, int colourTextureCount_)
    : Texture(kTexture2D, doubleBuffered_),
      width(width_),
      height(height_),
      internalFormat(internalFormat_),
      minFilter(minFilter_),
      magFilter(magFilter_),
      mipmapMode(mipmapMode_),
      colourTextureCount(colourTextureCount_) {
  PrintLine("CREATE FBO");
  const TextureSet first = buildSet();
  depthTexture = first.depth;
  firstName = first.colour;
  framebuffer = first.framebuffer;
  if (doubleBuffered) {
    const TextureSet second = buildSet();
    secondDepthTexture = second.depth;
    secondName = second.colour;
    secondFramebuffer = second.framebuffer;
  }
  drawBuffers.push_back(GL_COLOR_ATTACHMENT0);
  for (size_t k = 0; k < extraColourTextures.size(); ++k)
    drawBuffers.push_back(static_cast<GLenum>(GL_COLOR_ATTACHMENT1 + k));
}

FBO::FBO(int kind_, int width_, int height_, int layerCount_, GLenum internalFormat_)
    : Texture(kind_),
      width(width_),
      height(height_),
      layerCount(layerCount_),
      internalFormat(internalFormat_),
      minFilter(GL_LINEAR),
      magFilter(GL_LINEAR),
      mipmapMode(0),
      colourTextureCount(1) {}

FBO::~FBO() {
  PrintLine("!!DELETE FBO");
  const GLuint depthTextures[] = {depthTexture, secondDepthTexture};
  for (GLuint texture : depthTextures)
    if (texture != 0 && ownsNames) glDeleteTextures(1, &texture);
  const GLuint framebuffers[] = {framebuffer, secondFramebuffer};
  for (GLuint fbo : framebuffers)
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
}

FBOPtr FBO::overTexturesOf(const FBO& colour, const FBO& depth) {
  FBOPtr target(new FBO(kTexture2D, colour.width, colour.height, 1, colour.internalFormat));
  target->ownsNames = false;
  target->firstName = colour.firstName;
  target->depthTexture = depth.depthTexture;
  target->depthOnlyTested = true;
  target->drawBuffers.push_back(GL_COLOR_ATTACHMENT0);
  target->framebuffer = FramebufferOver(target->depthTexture, {target->firstName});
  return target;
}

std::vector<GLuint> FBO::writtenTextures() const {
  const bool second = doubleBuffered && current != 0;
  std::vector<GLuint> names{second ? secondName : firstName};
  if (!depthOnlyTested) names.push_back(second ? secondDepthTexture : depthTexture);
  for (const TexturePtr& extra : extraColourTextures) names.push_back(extra->firstName);
  names.erase(std::remove(names.begin(), names.end(), 0u), names.end());
  return names;
}

GLuint FBO::newTexture(GLenum imageFormat, GLenum sourceFormat, float maxAnisotropy) const {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmapMode == 2 && maxAnisotropy > 0.0f)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLint>(maxAnisotropy));
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(imageFormat), width, height, 0, sourceFormat,
               GL_FLOAT, nullptr);
  if (mipmapMode == 1 || mipmapMode == 2) glGenerateMipmap(GL_TEXTURE_2D);
  MarkTextureWritten(texture);
  return texture;
}

FBO::TextureSet FBO::buildSet() {
  const float maxAnisotropy = MaxAnisotropy();
  PrintLine("Anistropic: ", maxAnisotropy);
  TextureSet set;
  set.depth = newTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, maxAnisotropy);
  set.colour = newTexture(internalFormat, format, maxAnisotropy);
  // Both sets of a double-buffered target share the extra colour textures: rebuilding them for
  // the second set would delete the ones the first framebuffer holds.
  for (int k = static_cast<int>(extraColourTextures.size()) + 1; k < colourTextureCount; ++k) {
    auto extra = std::make_shared<Texture>(kTexture2D);
    extra->firstName = newTexture(internalFormat, format, maxAnisotropy);
    extraColourTextures.push_back(extra);
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  std::vector<GLuint> colours{set.colour};
  for (const TexturePtr& extra : extraColourTextures) colours.push_back(extra->firstName);
  set.framebuffer = FramebufferOver(set.depth, colours);
  return set;
}

void FBO::attachCubeFace(int face) const {
  const GLenum faceTarget = static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, faceTarget, depthTexture, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, writtenName(), 0);
}

void FBO::attachVolumeLayer(int layer) const {
  glFramebufferTexture3D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_3D, writtenName(), 0,
                         layer);
}

}  // namespace lumivane
