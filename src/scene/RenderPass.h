#pragma once

#include <optional>
#include <vector>

#include "core/FBO.h"
#include "scene/PassState.h"
#include "scene/TexelRect.h"

namespace lumivane {

class Camera;
struct Light;
struct SceneNode;

// One drawing of a scene-node tree from a camera into a target (the window when there is none).
struct RenderPass {
  void addTarget(const FBOPtr& fbo) { targets.push_back(fbo); }
  void setTarget(const FBOPtr& fbo) {
    if (targets.empty()) targets.push_back(fbo);
    else targets.front() = fbo;
  }
  // Only the first target is drawn into; empty for the window.
  FBOPtr firstTarget() const { return targets.empty() ? FBOPtr() : targets.front(); }
  // A target without a colour texture stands for the window, as no target does.
  bool drawsIntoTarget() const {
    const FBOPtr target = firstTarget();
    return target && target->firstName != 0;
  }
  // The framebuffer the pass writes; 0 for the window.
  GLuint drawnFramebuffer() const { return drawsIntoTarget() ? firstTarget()->writtenFramebuffer() : 0; }

  int passIndex = 0;  // selects each geometry's program, locations and custom uniforms
  SceneNode* root = nullptr;
  Camera* camera = nullptr;
  Light* light = nullptr;  // needed when a program uses the light uniforms
  std::vector<FBOPtr> targets;
  // The layers of a layered target (cube faces, volume slices) that a drawing renders and
  // clears: layerCount from firstLayer on, or all of them when layerCount is 0.
  int firstLayer = 0;
  int layerCount = 0;
  // The part of the target a drawing clears and draws into; all of it when unset. The rest
  // keeps what it held.
  std::optional<TexelRect> drawnArea;
  PassState state;
};

}  // namespace lumivane
