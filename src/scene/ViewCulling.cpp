#include "scene/ViewCulling.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumivane {

namespace {

// Relative to the size of the coordinates compared; far above float rounding of a few
// matrix products, far below anything visible.
constexpr float kMargin = 1e-4f;

// Clip plane k (x, y, z against -w and +w) in the form: outside when the value is positive.
float Beyond(const Vec4& clip, int plane) {
  const float coordinate = clip[plane / 2];
  return plane % 2 == 0 ? -coordinate - clip.w : coordinate - clip.w;
}

}  // namespace

unsigned PlanesClearlyBeyond(const Vec4& clip) {
  unsigned planes = 0;
  for (int plane = 0; plane < 6; ++plane) {
    const float scale = std::abs(clip[plane / 2]) + std::abs(clip.w);
    if (Beyond(clip, plane) > kMargin * scale) planes |= 1u << plane;
  }
  return planes;
}

ObjectBounds BoundsOf(const std::vector<Vec4>& positions) {
  ObjectBounds bounds;
  for (const Vec4& p : positions) {
    if (p.w != 1.0f) return {};
    Include(bounds, p.xyz());
  }
  return bounds;
}

void Include(ObjectBounds& bounds, const Vec3& point) {
  if (!bounds.known) {
    bounds.low = bounds.high = point;
    bounds.known = true;
    return;
  }
  for (int axis = 0; axis < 3; ++axis) {
    bounds.low[axis] = std::min(bounds.low[axis], point[axis]);
    bounds.high[axis] = std::max(bounds.high[axis], point[axis]);
  }
}

std::array<Vec4, 8> CornersOf(const ObjectBounds& bounds) {
  std::array<Vec4, 8> corners;
  for (int k = 0; k < 8; ++k)
    corners[k] = {(k & 1) ? bounds.high.x : bounds.low.x, (k & 2) ? bounds.high.y : bounds.low.y,
                  (k & 4) ? bounds.high.z : bounds.low.z, 1};
  return corners;
}

bool OutsideClipVolume(const Mat4& clipFromObject, const ObjectBounds& bounds) {
  if (!bounds.known) return false;
  unsigned shared = ~0u;
  for (const Vec4& corner : CornersOf(bounds)) shared &= PlanesClearlyBeyond(clipFromObject * corner);
  return shared != 0;
}

}  // namespace lumivane
