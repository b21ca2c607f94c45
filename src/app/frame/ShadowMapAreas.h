#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Math.h"
#include "scene/PassInputs.h"
#include "scene/TexelRect.h"

namespace lumivane {

class RendererOpenGL;
struct RenderPass;

// Where a shadow map's passes draw in a frame: the shadow pass over what its casters cover now
// and covered in the last frame (everywhere else its map holds the clear value), each blur after
// it over the area the pass before it drew, widened by as far as the blur reads. Outside these
// areas every target already holds what drawing all of it would leave, so the pictures are the
// same bit for bit. Whatever could make that untrue draws the whole map: no last frame, targets
// written since by anything else, other clear values, a blur set up otherwise, casters that
// cannot be bounded (CoveredArea).
class ShadowMapAreas {
 public:
  // A pass of the shadow_blur program: it reads filterWidth texels to each side along step.
  struct Blur {
    RenderPass* pass;
    const Vec2* step;
    const float* filterWidth;
  };

  ShadowMapAreas(RenderPass& shadowPass, std::vector<Blur> blurs);

  // Before the shadow pass, with the casters where it draws them: sets its drawn area, unset
  // (the whole map) unless `partial`.
  void chooseShadowArea(const RendererOpenGL& renderer, bool partial);
  // Before the first blur, in the state the blurs draw with: sets their drawn areas.
  void chooseBlurAreas(const RendererOpenGL& renderer);
  // After the last blur: what the next frame's areas build on.
  void drawn();
  // Every pass draws the whole map, and the next frame does not build on this one.
  void drawWhole();

 private:
  struct Frame {
    TexelRect casters;
    std::array<GLfloat, 5> clearValues{};
    std::vector<PassInputs> blurSetUps;
    std::vector<std::uint64_t> targets;  // every texture of the passes' targets, with its version
  };

  std::vector<std::uint64_t> targetContents() const;

  RenderPass& shadowPass_;
  std::vector<Blur> blurs_;
  std::optional<Frame> last_;  // the frame drawn before, when this one may build on it
  Frame now_;
  bool buildsOnLast_ = false;
};

// How many texels to each side of the one it writes the shadow blur reads along x and y.
std::array<int, 2> ShadowBlurReach(const Vec2& step, float filterWidth);

}  // namespace lumivane
