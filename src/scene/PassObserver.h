#pragma once

namespace lumivane {

struct RenderPass;

// Told when the renderer starts and ends a pass, target binding and mipmaps included; a
// profiler times the passes this way without the frame knowing.
class PassObserver {
 public:
  virtual ~PassObserver() = default;
  virtual void passBegins(const RenderPass& pass) = 0;
  virtual void passEnds(const RenderPass& pass) = 0;
};

}  // namespace lumivane
