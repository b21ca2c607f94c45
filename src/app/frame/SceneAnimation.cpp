#include "app/frame/SceneAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/frame/BackgroundTask.h"
#include "app/setup/SceneObjects.h"
#include "core/ContentVersions.h"
#include "particles/PolygonSorter.h"
#include "scene/RendererOpenGL.h"
#include "scene/FbxCameraFollow.h"
#include "scene/Skinning.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

constexpr int64_t kFileTimePerMillisecond = 46186158;

Mat4 SortView(const VertexGeometry& mesh, const Camera& camera) {
  return camera.projection * camera.view * mesh.currentModel;
}

// The sorted order's leading triangles as the mesh's elements. A sorter that rejected the mesh
// has no order to give: the mesh keeps its own.
void InstallOrder(const PolygonSorter& sorter, std::uint32_t drawnTriangles, VertexGeometry& mesh) {
  const GLuint sorted = sorter.SortedIndexBuffer();
  if (!sorted) return;
  mesh.indexBuffer = sorted;
  mesh.indexCount = static_cast<int>(3 * drawnTriangles);
}

void SortFor(PolygonSorter* sorter, VertexGeometry* mesh, const Camera& camera) {
  if (!sorter || !mesh) return;
  sorter->Sort(SortView(*mesh, camera));
  InstallOrder(*sorter, sorter->triangleCount, *mesh);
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

bool RoomDrawsSortedOrder() {
  SceneObjects& scene = Scene();
  return scene.transparentRoom && scene.roomSorter && scene.roomSorter->SortedIndexBuffer() != 0 &&
         scene.transparentRoom->indexBuffer == scene.roomSorter->SortedIndexBuffer();
}

std::vector<GLuint> ReadIndices(GLuint buffer, int count) {
  std::vector<GLuint> indices(static_cast<size_t>(std::max(count, 0)));
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return indices;
}

void WriteIndices(GLuint buffer, const std::vector<GLuint>& indices) {
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                  indices.data());
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  MarkBufferWritten(buffer);
}

bool roomSortBegun = false;
std::uint32_t roomTrianglesDrawn = 0;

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

void BeginSortingTransparentRoom() {
  SceneObjects& scene = Scene();
  PolygonSorter* sorter = scene.roomSorter.get();
  if (!sorter || !scene.transparentRoom) return;
  sorter->BeginSort(SortView(*scene.transparentRoom, scene.sceneCamera2));
  roomSortBegun = true;
}

void StartSortingTransparentRoom() {
  if (!roomSortBegun) return;
  SceneObjects& scene = Scene();
  PolygonSorter* sorter = scene.roomSorter.get();
  const VertexGeometry* room = scene.transparentRoom;
  // LUMIVANE_DRAW_EVERY_PASS draws all of every pass, so that frames can be compared; without a
  // renderer nothing is drawn that could be left out.
  const bool leaveOutHidden = scene.renderer && scene.renderer->skipsPasses();
  const Mat4 drawnView = SortView(*room, scene.sceneCamera2);
  RoomSortThread().Start([sorter, room, leaveOutHidden, drawnView] {
    sorter->ComputeSort();
    roomTrianglesDrawn = leaveOutHidden ? sorter->LeadWithTrianglesInView(room->positions, drawnView)
                                        : sorter->triangleCount;
  });
}

void FinishSortingTransparentRoom() {
  if (!roomSortBegun) return;
  roomSortBegun = false;
  RoomSortThread().Wait();
  SceneObjects& scene = Scene();
  scene.roomSorter->FinishSort();
  InstallOrder(*scene.roomSorter, roomTrianglesDrawn, *scene.transparentRoom);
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
  if (scene.transparentRoom) {
    kept.roomIndices = scene.transparentRoom->indexBuffer;
    kept.roomIndexCount = scene.transparentRoom->indexCount;
    if (RoomDrawsSortedOrder()) kept.sortedRoomIndices = ReadIndices(kept.roomIndices, kept.roomIndexCount);
  }
  return kept;
}

void RestoreAnimation(const KeptAnimation& kept) {
  SceneObjects& scene = Scene();
  for (size_t i = 0; i < scene.figureMeshes.size() && i < kept.figureBones.size(); ++i)
    if (scene.figureMeshes[i]) scene.figureMeshes[i]->bones = kept.figureBones[i];
  if (scene.transparentRoom) {
    scene.transparentRoom->indexBuffer = kept.roomIndices;
    scene.transparentRoom->indexCount = kept.roomIndexCount;
    if (!kept.sortedRoomIndices.empty()) WriteIndices(kept.roomIndices, kept.sortedRoomIndices);
  }
}

}  // namespace lumivane
