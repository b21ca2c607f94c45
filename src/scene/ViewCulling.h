#pragma once

#include <array>
#include <vector>

#include "core/Math.h"

namespace lumivane {

// The axis-aligned box around a mesh's object-space positions.
struct ObjectBounds {
  Vec3 low, high;
  bool known = false;  // false: no positions, or some not of w = 1, so no box holds them
};

ObjectBounds BoundsOf(const std::vector<Vec4>& positions);

// Grows the box to hold the point; a box not known yet becomes the point.
void Include(ObjectBounds& bounds, const Vec3& point);

// The box's eight corners, of w = 1.
std::array<Vec4, 8> CornersOf(const ObjectBounds& bounds);

// The planes of the clip volume (bit k: x, y, z against -w and +w in turn) that the clip-space
// point lies beyond, with a margin for the rounding of the vertex program's own products. Points
// whose masks share a bit lie beyond one and the same plane: a triangle between them colours no
// pixel.
unsigned PlanesClearlyBeyond(const Vec4& clip);

// True when the whole box lies beyond one and the same plane of the clip volume under
// clipFromObject, with a margin for the rounding of the vertex program's own products: every
// triangle inside the box is then clipped away and can colour no pixel.
bool OutsideClipVolume(const Mat4& clipFromObject, const ObjectBounds& bounds);

}  // namespace lumivane
