#include "app/frame/SceneAnimation.h"

#include <cmath>
#include <cstdint>

#include "app/setup/SceneObjects.h"
#include "particles/PolygonSorter.h"
#include "scene/FbxCameraFollow.h"
#include "scene/Skinning.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

constexpr int64_t kFileTimePerMillisecond = 46186158;

void SortFor(PolygonSorter* sorter, VertexGeometry* mesh, const Camera& camera) {
  if (!sorter || !mesh) return;
  sorter->Sort(camera.projection * camera.view * mesh->currentModel);
  // A sorter that rejected the mesh has no order to give: the mesh keeps its own.
  if (const GLuint sorted = sorter->SortedIndexBuffer()) mesh->indexBuffer = sorted;
}

}  // namespace

void FollowFileCamera(Camera& camera, FbxCameraLink& link, float seconds) {
  if (!link.animStackNames.empty()) link.animStack = static_cast<int>(link.animStackNames.size()) - 1;
  const int64_t milliseconds = static_cast<int64_t>(std::trunc(seconds * 1000.0f));
  followFbxCamera(camera, link, milliseconds * kFileTimePerMillisecond);
}

void UpdateFigures(float sceneTime) {
  for (VertexGeometry* mesh : Scene().figureMeshes)
    if (mesh) updateSkin(*mesh, sceneTime);
}

void SortTransparentRoom() {
  SceneObjects& scene = Scene();
  SortFor(scene.roomSorter.get(), scene.transparentRoom, scene.sceneCamera2);
}

void SortGlassFigure() {
  SceneObjects& scene = Scene();
  SortFor(scene.figureSorter.get(), scene.glassFigure, scene.sceneCamera1);
}

void AdvanceVideo(int milliseconds) {
  if (Scene().video) Scene().video->Update(static_cast<unsigned int>(milliseconds));
}

void SkipVideoPictures(int milliseconds) {
  if (Scene().video) Scene().video->SkipPictures(static_cast<unsigned int>(milliseconds));
}

KeptAnimation KeepAnimation() {
  SceneObjects& scene = Scene();
  KeptAnimation kept;
  for (const VertexGeometry* mesh : scene.figureMeshes)
    kept.figureBones.push_back(mesh ? mesh->bones : std::vector<Mat4>());
  if (scene.transparentRoom) kept.roomIndices = scene.transparentRoom->indexBuffer;
  return kept;
}

void RestoreAnimation(const KeptAnimation& kept) {
  SceneObjects& scene = Scene();
  for (size_t i = 0; i < scene.figureMeshes.size() && i < kept.figureBones.size(); ++i)
    if (scene.figureMeshes[i]) scene.figureMeshes[i]->bones = kept.figureBones[i];
  if (scene.transparentRoom) scene.transparentRoom->indexBuffer = kept.roomIndices;
}

}  // namespace lumivane
