#pragma once

#include <GL/glew.h>

#include <memory>

#include "core/Texture.h"

namespace lumivane {

// A 2D depth texture that holds a copy of a framebuffer's depth: a pass that tests against that
// depth buffer can still read the depth, which it could not sample while it is attached.
class DepthCopy : public Texture {
 public:
  DepthCopy();

  // Copies the depth of the rectangle (0, 0, width, height) of `framebuffer` (0 is the window);
  // the texture takes that size. Leaves the read framebuffer bound to 0.
  void copyFrom(GLuint framebuffer, int width, int height);

  int width = 0, height = 0;
};

using DepthCopyPtr = std::shared_ptr<DepthCopy>;

}  // namespace lumivane
