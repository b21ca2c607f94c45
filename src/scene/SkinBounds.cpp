#include "scene/SkinBounds.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

namespace {

constexpr float kLeastNormalSum = 1e-30f;
// Beyond any palette; only keeps the conversion to an index defined.
constexpr float kIndexLimit = 65536;

}  // namespace

SkinBounds SkinBoundsOf(const std::vector<Vec4>& positions, const std::vector<Vec4>& boneIndices,
                        const std::vector<Vec4>& boneWeights) {
  if (boneIndices.size() < positions.size() || boneWeights.size() < positions.size()) return {};
  SkinBounds bounds;
  for (size_t v = 0; v < positions.size(); ++v) {
    const Vec4& position = positions[v];
    const Vec4& weights = boneWeights[v];
    if (position.w != 1.0f) return {};
    float total = 0;
    for (int k = 0; k < 4; ++k) {
      if (!std::isfinite(weights[k]) || weights[k] < 0) return {};
      total += weights[k];
    }
    // A sum flushed to zero as a denormal would be leaves the vertex unmoved.
    if (total < kLeastNormalSum) Include(bounds.unweighted, position.xyz());
    if (total <= 0) continue;
    // The program reads all four bones of a weighted vertex, those of no weight as well.
    for (int k = 0; k < 4; ++k) {
      const float index = boneIndices[v][k];
      if (!(index >= 0 && index < kIndexLimit)) return {};
      const int bone = static_cast<int>(index);
      bounds.bonesRead = std::max(bounds.bonesRead, bone + 1);
      if (weights[k] == 0) continue;
      if (bounds.perBone.size() <= static_cast<size_t>(bone)) bounds.perBone.resize(bone + 1);
      Include(bounds.perBone[bone], position.xyz());
    }
  }
  bounds.known = true;
  return bounds;
}

}  // namespace lumivane
