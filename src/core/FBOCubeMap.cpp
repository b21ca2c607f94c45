#include "core/FBOCubeMap.h"

#include "core/Console.h"
#include "core/ContentVersions.h"

namespace lumivane {

namespace {

GLuint NewCubeMap(GLenum internalFormat, GLenum sourceFormat, GLenum type) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  setLinearClampedSampling(GL_TEXTURE_CUBE_MAP);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  for (int face = 0; face < 6; ++face)
    glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0,
                 static_cast<GLint>(internalFormat), FBOCubeMap::kFaceSize, FBOCubeMap::kFaceSize,
                 0, sourceFormat, type, nullptr);
  MarkTextureWritten(texture);
  return texture;
}

}  // namespace

FBOCubeMap::FBOCubeMap() : FBO(kTextureCubeMap, kFaceSize, kFaceSize, 6, GL_RGBA32F) {
  depthTexture = NewCubeMap(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE);
  firstName = NewCubeMap(GL_RGBA32F, GL_RGBA, GL_FLOAT);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (int face = 0; face < 6; ++face) attachCubeFace(face);
  drawBuffers = {GL_COLOR_ATTACHMENT0};
  PrintLine("!Texture FBO: ", firstName);
  reportFramebufferStatus();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FBOCubeMap::attachFace(int face) const {
  if (doubleBuffered) glBindFramebuffer(GL_FRAMEBUFFER, writtenFramebuffer());
  attachCubeFace(face);
}

}  // namespace lumivane
