#pragma once

#include <map>
#include <vector>

#include "core/Math.h"
#include "scene/VertexGeometry.h"
#include "scene/fbx/FbxMesh.h"

namespace lumivane {

struct BoneWeights {
  std::vector<Vec4> indices;  // cluster numbers as floats, strongest in x
  std::vector<Vec4> weights;  // matching weights, not renormalized
};

// Per vertex the four strongest cluster influences, strongest first. cornersOfControlPoint
// lists the vertices made from each control point. Of two clusters with the same weight on a
// vertex only the lower-numbered one is kept.
BoneWeights computeBoneWeights(const fbx::FbxMesh& mesh, const std::multimap<int, int>& cornersOfControlPoint,
                               int vertexCount);

// A skeleton-mode mesh expanded to three vertices per triangle, in triangle corner order, with
// each vertex's bone influences and the bone count of the mesh's first skin.
struct SkinnedTriangles {
  std::vector<Vec4> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> texCoords;
  std::vector<uint32_t> indices;
  BoneWeights weights;
  int boneCount = 0;
};

SkinnedTriangles ExpandSkinnedTriangles(const fbx::FbxMesh& mesh);

// Recomputes geometry.bones from the scene at the geometry's local time. Geometries that did
// not come from a skinned mesh, and skins of fewer than two clusters, keep their palette.
void updateSkin(Geometry& geometry, float sceneTime);

// The model matrix part the renderer uses in place of sourceTransform.
Mat4 animatedSourceTransform(const Geometry& geometry, float sceneTime);

}  // namespace lumivane
