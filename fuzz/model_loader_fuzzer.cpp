// libFuzzer target: any bytes as a model file, through what the model loader does with the scene
// it imports: model mode's polygon meshes triangulated and expanded to three vertices a
// triangle, skeleton mode's skinned triangles with their bone weights, the skins and source
// transforms animated, and every camera's view. Only the uploads into GL buffers are left out.
// Built and run by fuzz/run_fuzzers.sh.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "scene/FbxCameraFollow.h"
#include "scene/FbxMeshSource.h"
#include "scene/ModelloaderFBX.h"
#include "scene/PolyMesh.h"
#include "scene/Skinning.h"

namespace {

using namespace lumivane;

// Scene times in seconds: before the start, the start and into the animation.
constexpr float kSceneTimes[] = {0.0f, 0.5f, 3.0f};

void AnimateSkin(const fbx::FbxScene& scene, const fbx::FbxNode& node) {
  const SkinnedTriangles triangles = ExpandSkinnedTriangles(*node.mesh);
  Geometry geometry;
  geometry.bones.resize(static_cast<size_t>(triangles.boneCount));
  geometry.startTime = 0.5f;
  const FbxMeshSource source(scene, node, geometry);
  geometry.fbxSource = &source;
  for (float time : kSceneTimes) {
    updateSkin(geometry, time);
    (void)animatedSourceTransform(geometry, time);
  }
}

void ViewThroughCameras(const fbx::FbxScene& scene) {
  for (const auto& node : scene.nodes()) {
    if (node->attributeType != fbx::FbxAttributeType::Camera) continue;
    for (float time : kSceneTimes) {
      const int64_t fileTime = FbxObjectTime(time, 0);
      (void)ComputeFbxCameraView(scene, *node, fileTime);
      for (int stack = 0; stack < static_cast<int>(scene.animation().stacks().size()); ++stack)
        (void)ComputeFbxCameraView(scene, *node, fileTime, stack);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ModelloaderFBX loader(WriteFuzzInput(data, size, ".fbx"), false);
  for (const auto& polyMesh : loader.polyMeshes()) {
    PolyMesh triangulated = *polyMesh;
    TriangulatePolyMesh(triangulated);
    (void)ExpandTriangles(triangulated);
  }
  for (const fbx::FbxNode* node : loader.meshNodes()) AnimateSkin(loader.scene(), *node);
  ViewThroughCameras(loader.scene());
  return 0;
}
