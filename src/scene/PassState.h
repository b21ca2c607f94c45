#pragma once

#include <GL/glew.h>

namespace lumivane {

// The GL state a pass draws with, stated by whoever sets the pass up. The renderer sets it before
// the pass clears and draws, and the default back after it, so that nothing one pass leaves
// behind reaches another.
struct PassState {
  enum class Cull : GLenum { kNone = GL_NONE, kBack = GL_BACK, kFront = GL_FRONT };

  Cull cull = Cull::kNone;
  bool depthTests = true;   // against the target's depth, less than
  bool depthWrites = true;  // off, the pass's clear leaves the depth as it is
  bool blends = false;
  GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
  bool velocityKept = false;  // colour attachment 1 (motion blur's velocity) left as it is
  bool clears = true;         // the target, or the window, cleared before the drawing
};

}  // namespace lumivane
