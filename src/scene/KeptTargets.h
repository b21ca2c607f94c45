#pragma once

#include <GL/glew.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ContentVersions.h"
#include "scene/PassInputs.h"

namespace lumivane {

class FBO;
struct RenderPass;

// What each pass last drew into its target: the inputs it drew from and the content versions
// its drawing left in the target's textures. A pass that would draw from the same inputs into a
// target still holding that drawing need not draw again. Only passes that clear what they draw
// into are remembered: a pass drawing over earlier contents never makes the same picture twice.
class KeptTargets {
 public:
  // Skipping is on unless LUMIVANE_DRAW_EVERY_PASS is set in the environment.
  KeptTargets();

  bool enabled() const { return enabled_; }
  // True when `target` holds what `pass` would draw from `inputs` now.
  bool holds(const RenderPass& pass, const PassInputs& inputs, const FBO& target) const;
  // After a drawing into `target`: its written textures get new versions; `inputs` is kept for
  // a pass that cleared the target, forgotten for one that drew over it.
  void drawn(const RenderPass& pass, PassInputs inputs, const FBO& target, bool clearedTarget);

 private:
  struct Drawing {
    PassInputs inputs;
    std::vector<std::pair<GLuint, ContentVersion>> written;
  };

  bool enabled_;
  std::unordered_map<const RenderPass*, Drawing> drawings_;
};

}  // namespace lumivane
