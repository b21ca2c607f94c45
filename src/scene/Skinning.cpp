#include "scene/Skinning.h"

#include "scene/FbxCornerStreams.h"
#include "scene/FbxMeshSource.h"

namespace lumivane {

using fbx::FbxCluster;
using fbx::FbxMatrix;

BoneWeights computeBoneWeights(const fbx::FbxMesh& mesh, const std::multimap<int, int>& cornersOfControlPoint,
                               int vertexCount) {
  std::vector<std::map<float, int>> influences(static_cast<size_t>(vertexCount));
  if (!mesh.skins.empty()) {
    const std::vector<FbxCluster>& clusters = mesh.skins.front().clusters;
    for (size_t i = 0; i < clusters.size(); ++i) {
      if (!clusters[i].link) continue;
      for (size_t k = 0; k < clusters[i].indexes.size(); ++k) {
        const auto [first, last] = cornersOfControlPoint.equal_range(clusters[i].indexes[k]);
        for (auto corner = first; corner != last; ++corner)
          influences[corner->second].emplace(static_cast<float>(clusters[i].weights[k]), static_cast<int>(i));
      }
    }
  }
  BoneWeights result;
  result.indices.resize(influences.size());
  result.weights.resize(influences.size());
  for (size_t v = 0; v < influences.size(); ++v) {
    int component = 0;
    for (auto strongest = influences[v].rbegin(); strongest != influences[v].rend() && component < 4;
         ++strongest, ++component) {
      result.indices[v][component] = static_cast<float>(strongest->second);
      result.weights[v][component] = strongest->first;
    }
  }
  return result;
}

SkinnedTriangles ExpandSkinnedTriangles(const fbx::FbxMesh& mesh) {
  const FbxCornerStreams streams = ReadCornerStreams(mesh);
  SkinnedTriangles triangles;
  std::multimap<int, int> cornersOfControlPoint;
  for (int corner : mesh.triangleCorners()) {
    const int controlPoint = mesh.cornerControlPoint(corner);
    const fbx::DVec3& p = mesh.controlPoints()[controlPoint];
    const int vertex = static_cast<int>(triangles.positions.size());
    triangles.positions.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1});
    triangles.normals.push_back(streams.normals[corner].xyz());
    triangles.texCoords.push_back({streams.texCoords[corner].x, streams.texCoords[corner].y});
    triangles.indices.push_back(static_cast<uint32_t>(vertex));
    cornersOfControlPoint.emplace(controlPoint, vertex);
  }
  triangles.weights =
      computeBoneWeights(mesh, cornersOfControlPoint, static_cast<int>(triangles.positions.size()));
  triangles.boneCount = mesh.skins.empty() ? 0 : static_cast<int>(mesh.skins.front().clusters.size());
  return triangles;
}

void updateSkin(Geometry& geometry, float sceneTime) {
  const auto* source = dynamic_cast<const FbxMeshSource*>(geometry.fbxSource);
  if (!source || !source->node().mesh || source->node().mesh->skins.empty()) return;
  const std::vector<FbxCluster>& clusters = source->node().mesh->skins.front().clusters;
  if (clusters.size() < 2) return;
  const fbx::FbxScene& scene = source->scene();
  const fbx::FbxNode& meshNode = source->node();
  const int64_t time = FbxObjectTime(sceneTime, geometry.startTime);
  const FbxMatrix meshGlobal = scene.nodeGlobalTransform(meshNode, time);
  const bool additive = clusters.front().linkMode == fbx::FbxLinkMode::Additive;
  for (size_t i = 0; i < clusters.size() && i < geometry.bones.size(); ++i) {
    const FbxCluster& cluster = clusters[i];
    if (!cluster.link) continue;
    FbxMatrix referenceInit, referenceCurrent;
    if (additive && cluster.associateModel) {
      referenceInit = cluster.transformAssociateModel;
      referenceCurrent = scene.nodeGlobalTransform(*cluster.associateModel, time) *
                         scene.geometricTransform(*cluster.associateModel);
    } else {
      referenceInit = cluster.transform * scene.geometricTransform(meshNode);
      referenceCurrent = meshGlobal;
    }
    const FbxMatrix clusterInit = cluster.transformLink;
    const FbxMatrix clusterCurrent = scene.nodeGlobalTransform(*cluster.link, time);
    const FbxMatrix relativeInit = fbx::inverse(clusterInit) * referenceInit;
    const FbxMatrix relativeCurrentInverse = fbx::inverse(referenceCurrent) * clusterCurrent;
    geometry.bones[i] = fbx::ToMat4(relativeCurrentInverse * relativeInit);
  }
}

Mat4 animatedSourceTransform(const Geometry& geometry, float sceneTime) {
  return geometry.fbxSource ? geometry.fbxSource->animatedSourceTransform(sceneTime) : geometry.sourceTransform;
}

}  // namespace lumivane
