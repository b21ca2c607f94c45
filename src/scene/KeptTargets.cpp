#include "scene/KeptTargets.h"

#include <cstdlib>

#include "core/FBO.h"

namespace lumivane {

KeptTargets::KeptTargets() : enabled_(std::getenv("LUMIVANE_DRAW_EVERY_PASS") == nullptr) {}

bool KeptTargets::holds(const RenderPass& pass, const PassInputs& inputs, const FBO& target) const {
  if (!enabled_) return false;
  const auto found = drawings_.find(&pass);
  if (found == drawings_.end() || found->second.inputs != inputs) return false;
  const std::vector<GLuint> names = target.writtenTextures();
  const auto& written = found->second.written;
  if (names.size() != written.size()) return false;
  for (size_t i = 0; i < names.size(); ++i)
    if (written[i].first != names[i] || TextureVersion(names[i]) != written[i].second) return false;
  return true;
}

void KeptTargets::drawn(const RenderPass& pass, PassInputs inputs, const FBO& target, bool clearedTarget) {
  Drawing drawing{std::move(inputs), {}};
  for (GLuint name : target.writtenTextures()) drawing.written.emplace_back(name, MarkTextureWritten(name));
  if (clearedTarget && enabled_)
    drawings_[&pass] = std::move(drawing);
  else
    drawings_.erase(&pass);
}

}  // namespace lumivane
