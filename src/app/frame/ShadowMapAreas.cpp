/*
 * Limits a shadow pass and its blurs to the rectangle that can differ from the last frame. In a
 * frame, chooseShadowArea comes first, then chooseBlurAreas, then drawn; the first two fill now_,
 * and drawn makes it the last_ that the next frame is compared with. An unset drawnArea stands for
 * the whole target. Calling drawWhole unsets every area and forgets the last frame.
 */
#include "app/frame/ShadowMapAreas.h"

#include <algorithm>
#include <cmath>

#include "core/ContentVersions.h"
#include "core/FBO.h"
#include "scene/Camera.h"
#include "scene/CoveredArea.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

std::array<GLfloat, 5> ClearValues() {
  std::array<GLfloat, 5> values{};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, values.data());
  // The four colour values come first, so depth goes to index 4.
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, values.data() + 4);
  return values;
}

}  // namespace

// As shadow_blur.frag counts its taps and steps.
std::array<int, 2> ShadowBlurReach(const Vec2& step, float filterWidth) {
  // Both casts drop fractions: a filter width of 5.7 with step (1, 0) gives a reach of 5 and 0. A
  // width of 40 is held to 16 taps, so step (-2, 0) then reaches 32 texels along x.
  const int taps = static_cast<int>(std::clamp(filterWidth, 0.0f, 16.0f));
  return {std::abs(static_cast<int>(step.x)) * taps, std::abs(static_cast<int>(step.y)) * taps};
}

ShadowMapAreas::ShadowMapAreas(RenderPass& shadowPass, std::vector<Blur> blurs)
    : shadowPass_(shadowPass), blurs_(std::move(blurs)) {}

void ShadowMapAreas::chooseShadowArea(const RendererOpenGL& renderer, bool partial) {
  const Camera* camera = shadowPass_.camera;
  const std::optional<TexelRect> covered = CoveredArea(shadowPass_, renderer.time);
  now_.casters = covered ? *covered : WholeTarget(camera ? camera->width : 0, camera ? camera->height : 0);
  now_.clearValues = ClearValues();
  // The last frame counts only if its clear values and target contents are still the present ones;
  // either difference means that texels outside the area may be stale.
  buildsOnLast_ = partial && camera && last_ && last_->clearValues == now_.clearValues &&
                  last_->targets == targetContents();
  if (buildsOnLast_)
    shadowPass_.drawnArea = Union(now_.casters, last_->casters);
  else
    shadowPass_.drawnArea.reset();
}

void ShadowMapAreas::chooseBlurAreas(const RendererOpenGL& renderer) {
  std::optional<TexelRect> changed = shadowPass_.drawnArea;
  now_.blurSetUps.resize(blurs_.size());
  for (size_t k = 0; k < blurs_.size(); ++k) {
    const Blur& blur = blurs_[k];
    now_.blurSetUps[k] = PassInputs::SetUpOf(*blur.pass, renderer);
    const bool sameSetUp = buildsOnLast_ && k < last_->blurSetUps.size() && last_->blurSetUps[k] == now_.blurSetUps[k];
    const Camera* camera = blur.pass->camera;
    // Once unset, the area stays unset for the blurs that follow, because each reads what the one
    // before it drew.
    if (!sameSetUp || !camera) changed.reset();
    if (changed) {
      const std::array<int, 2> reach = ShadowBlurReach(*blur.step, *blur.filterWidth);
      // The widening adds up along the chain: with a reach of 5 along x, an area from 100 to 200
      // becomes 95 to 205 after one blur and 90 to 210 after two, if the target is wide enough.
      changed = Widened(*changed, reach[0], reach[1], camera->width, camera->height);
    }
    blur.pass->drawnArea = changed;
  }
}

void ShadowMapAreas::drawn() {
  // Taken after the drawing, so the passes' own writes are included and a later difference points
  // to some other write.
  now_.targets = targetContents();
  last_ = now_;
}

void ShadowMapAreas::drawWhole() {
  shadowPass_.drawnArea.reset();
  for (const Blur& blur : blurs_) blur.pass->drawnArea.reset();
  last_.reset();
  buildsOnLast_ = false;
}

// Which texture each target writes next, and the version of every texture of every target.
std::vector<std::uint64_t> ShadowMapAreas::targetContents() const {
  std::vector<const FBO*> targets{shadowPass_.firstTarget().get()};
  for (const Blur& blur : blurs_) targets.push_back(blur.pass->firstTarget().get());
  std::vector<std::uint64_t> contents;
  for (const FBO* target : targets) {
    // A pass without a target adds nothing to the list.
    if (!target) continue;
    contents.push_back(target->current);
    for (GLuint name : {target->firstName, target->secondName, target->depthTexture, target->secondDepthTexture})
      contents.insert(contents.end(), {name, TextureVersion(name)});
  }
  return contents;
}

}  // namespace lumivane
