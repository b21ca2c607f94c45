#include "scene/CoveredArea.h"

#include <algorithm>
#include <cmath>

#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/RenderPass.h"
#include "scene/SceneNode.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

// In texels: far above the rasterizer's sub-texel snapping and the rounding of the vertex
// program's products, which need not follow this code's order.
constexpr float kMarginTexels = 2;
// A corner this close to the plane through the camera, relative to its coordinates, might lie
// behind it once the program rounds its own products.
constexpr float kLeastDepth = 1e-4f;

// The window-space box of the projected corners; fails on a corner at or behind the camera.
class ProjectedBox {
 public:
  explicit ProjectedBox(const Camera& camera) : width_(camera.width), height_(camera.height) {}

  bool add(const Mat4& clipFromObject, const ObjectBounds& bounds) {
    for (const Vec4& corner : CornersOf(bounds))
      if (!addPoint(clipFromObject * corner)) return false;
    return true;
  }

  TexelRect rect() const {
    if (!any_) return {};
    return {Texel(std::floor(lowX_ - kMarginTexels), width_), Texel(std::floor(lowY_ - kMarginTexels), height_),
            Texel(std::ceil(highX_ + kMarginTexels), width_), Texel(std::ceil(highY_ + kMarginTexels), height_)};
  }

 private:
  static int Texel(float position, int size) {
    return static_cast<int>(std::clamp(position, 0.0f, static_cast<float>(size)));
  }

  bool addPoint(const Vec4& clip) {
    const float scale = std::abs(clip.x) + std::abs(clip.y) + std::abs(clip.z) + std::abs(clip.w);
    if (!std::isfinite(scale) || !(clip.w > kLeastDepth * scale)) return false;
    // Far outside the viewport only the side matters: clamping keeps the sums finite.
    const float x = std::clamp((clip.x / clip.w + 1) * 0.5f * width_, -1.0f, width_ + 1.0f);
    const float y = std::clamp((clip.y / clip.w + 1) * 0.5f * height_, -1.0f, height_ + 1.0f);
    if (!any_) {
      lowX_ = highX_ = x;
      lowY_ = highY_ = y;
      any_ = true;
    }
    lowX_ = std::min(lowX_, x), highX_ = std::max(highX_, x);
    lowY_ = std::min(lowY_, y), highY_ = std::max(highY_, y);
    return true;
  }

  int width_, height_;
  bool any_ = false;
  float lowX_ = 0, lowY_ = 0, highX_ = 0, highY_ = 0;
};

bool AddSkinned(ProjectedBox& box, const Mat4& clipFromModel, const Geometry& geometry, const SkinBounds& skin) {
  const int bonesSet = std::min(geometry.boneCount, static_cast<int>(geometry.bones.size()));
  if (!skin.known || skin.bonesRead > bonesSet) return false;
  if (skin.unweighted.known && !box.add(clipFromModel, skin.unweighted)) return false;
  for (size_t bone = 0; bone < skin.perBone.size(); ++bone)
    if (skin.perBone[bone].known && !box.add(clipFromModel * geometry.bones[bone], skin.perBone[bone])) return false;
  return true;
}

// False when the geometry, if drawn, has no bound.
bool AddGeometry(ProjectedBox& box, const RenderPass& pass, const Geometry& geometry, float time) {
  const int passIndex = pass.passIndex;
  const Shader* shader = geometry.shaderFor(passIndex);
  if (!shader || shader->program() == 0) return true;  // not drawn
  const auto* mesh = dynamic_cast<const VertexGeometry*>(&geometry);
  if (!mesh) return false;
  const Mat4 clipFromModel = pass.camera->projection * pass.camera->view * geometry.modelAt(time);
  if (geometry.placedByCamera(passIndex)) {
    const ObjectBounds bounds = mesh->drawnBounds();
    if (!bounds.known) return false;
    return OutsideClipVolume(clipFromModel, bounds) || box.add(clipFromModel, bounds);
  }
  return geometry.placedThroughBones(passIndex) && AddSkinned(box, clipFromModel, geometry, mesh->drawnSkinBounds());
}

// The walk the renderer draws: a node without geometry ends its branch.
bool AddNode(ProjectedBox& box, const RenderPass& pass, const SceneNode* node, float time) {
  if (!node || !node->geometry) return true;
  if (!AddGeometry(box, pass, *node->geometry, time)) return false;
  for (const SceneNode* child : node->children)
    if (!AddNode(box, pass, child, time)) return false;
  return true;
}

}  // namespace

std::optional<TexelRect> CoveredArea(const RenderPass& pass, float time) {
  if (!pass.camera || pass.camera->useCubeFaceViews || pass.passIndex < 0) return std::nullopt;
  ProjectedBox box(*pass.camera);
  if (!AddNode(box, pass, pass.root, time)) return std::nullopt;
  return box.rect();
}

}  // namespace lumivane
