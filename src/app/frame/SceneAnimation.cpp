#include "app/frame/SceneAnimation.h"

#include <cmath>
#include <cstdint>

#include "app/frame/BackgroundTask.h"
#include "app/setup/SceneObjects.h"
#include "particles/PolygonSorter.h"
#include "scene/FbxCameraFollow.h"
#include "scene/Skinning.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

constexpr int64_t kFileTimePerMillisecond = 46186158;

Mat4 SortView(const VertexGeometry& mesh, const Camera& camera) {
  return camera.projection * camera.view * mesh.currentModel;
}

// A sorter that rejected the mesh has no order to give: the mesh keeps its own.
void InstallOrder(const PolygonSorter& sorter, VertexGeometry& mesh) {
  if (const GLuint sorted = sorter.SortedIndexBuffer()) mesh.indexBuffer = sorted;
}

void SortFor(PolygonSorter* sorter, VertexGeometry* mesh, const Camera& camera) {
  if (!sorter || !mesh) return;
  sorter->Sort(SortView(*mesh, camera));
  InstallOrder(*sorter, *mesh);
}

// The figures' palettes and the room's order are computed here while the frame draws.
BackgroundTask& FigureThread() {
  static BackgroundTask task;
  return task;
}

BackgroundTask& RoomSortThread() {
  static BackgroundTask task;
  return task;
}

bool roomSortBegun = false;

}  // namespace

void FollowFileCamera(Camera& camera, FbxCameraLink& link, float seconds) {
  if (!link.animStackNames.empty()) link.animStack = static_cast<int>(link.animStackNames.size()) - 1;
  const int64_t milliseconds = static_cast<int64_t>(std::trunc(seconds * 1000.0f));
  followFbxCamera(camera, link, milliseconds * kFileTimePerMillisecond);
}

void StartUpdatingFigures(float sceneTime) {
  FigureThread().Start([sceneTime] {
    for (VertexGeometry* mesh : Scene().figureMeshes)
      if (mesh) updateSkin(*mesh, sceneTime);
  });
}

void FinishUpdatingFigures() { FigureThread().Wait(); }

void StartSortingTransparentRoom() {
  SceneObjects& scene = Scene();
  PolygonSorter* sorter = scene.roomSorter.get();
  if (!sorter || !scene.transparentRoom) return;
  sorter->BeginSort(SortView(*scene.transparentRoom, scene.sceneCamera2));
  roomSortBegun = true;
  RoomSortThread().Start([sorter] { sorter->ComputeSort(); });
}

void FinishSortingTransparentRoom() {
  if (!roomSortBegun) return;
  roomSortBegun = false;
  RoomSortThread().Wait();
  SceneObjects& scene = Scene();
  scene.roomSorter->FinishSort();
  InstallOrder(*scene.roomSorter, *scene.transparentRoom);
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
