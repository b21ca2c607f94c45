#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace lumivane {

// How a target's texels become colours on screen.
enum class TexelMeaning {
  kColour,    // RGB as it is; alpha can be shown alone
  kDepth,     // window depth, shown made linear between the camera's near and far planes
  kVelocity,  // screen-space motion, shown as colours around mid grey
};

// One texture a pass of the frame draws into.
struct RenderTargetTexture {
  std::string pass;  // the group it is listed under
  std::string name;
  GLuint texture = 0;
  GLenum target = GL_TEXTURE_2D;  // GL_TEXTURE_CUBE_MAP for a cube face
  int face = 0;                   // the cube face, 0 to 5
  int width = 0, height = 0;
  TexelMeaning meaning = TexelMeaning::kColour;
  float nearPlane = 1, farPlane = 200;  // for depth
};

// Every texture the set-up made as a render target, grouped by the pass that draws it, as the
// frame reads them (the texture last written where a target ping-pongs).
std::vector<RenderTargetTexture> RenderTargets();

}  // namespace lumivane
