#pragma once

#include <vector>

#include "core/Math.h"
#include "scene/ViewCulling.h"

namespace lumivane {

// Where a skinned mesh's vertices can go, for a skinning program that places each vertex at
// (sum of weight x Bones[index] x position) / (sum of weights), and leaves a vertex of no weight
// where it is. With weights of no sign below zero that is a convex blend of the positions each
// bone alone would give, so it lies in the hull of the bones' boxes, each moved by its bone.
struct SkinBounds {
  // By bone index: the box of the bind-pose positions that bone carries a share of; unknown for
  // bones that carry none.
  std::vector<ObjectBounds> perBone;
  ObjectBounds unweighted;  // of the positions no bone moves
  // The bones the program reads: every index of a weighted vertex is below this.
  int bonesRead = 0;
  bool known = false;  // false: a negative or non-finite weight, a position not of w = 1
};

// From the streams as uploaded: positions, bone indices (set 1) and bone weights (set 2), one
// of each per vertex.
SkinBounds SkinBoundsOf(const std::vector<Vec4>& positions, const std::vector<Vec4>& boneIndices,
                        const std::vector<Vec4>& boneWeights);

}  // namespace lumivane
