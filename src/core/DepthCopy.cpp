#include "core/DepthCopy.h"

#include "core/ContentVersions.h"

namespace lumivane {

DepthCopy::DepthCopy() : Texture(kTexture2D) {
  glGenTextures(1, &firstName);
  glBindTexture(GL_TEXTURE_2D, firstName);
  // Read texel by texel: depths must not blend across a silhouette.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void DepthCopy::copyFrom(GLuint framebuffer, int width_, int height_) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindTexture(GL_TEXTURE_2D, firstName);
  if (width_ != width || height_ != height) {
    width = width_;
    height = height_;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  MarkTextureWritten(firstName);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace lumivane
