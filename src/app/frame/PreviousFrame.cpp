/*
 * Copies the old matrices and bone palettes out of the live scene and later writes them back.
 * Taking walks the node trees of the main passes to find the geometries; restoring goes through
 * the kept pointers alone, so those geometries must still exist by then. The current matrices are
 * neither saved nor changed.
 */
#include "app/frame/PreviousFrame.h"

#include <set>

#include "app/setup/SceneObjects.h"
#include "scene/Geometry.h"

namespace lumivane {

namespace {

void CollectGeometries(const SceneNode* node, std::set<Geometry*>& geometries) {
  // A node without geometry ends the walk there: its children are not visited either.
  if (!node || !node->geometry) return;
  geometries.insert(node->geometry);
  for (const SceneNode* child : node->children) CollectGeometries(child, geometries);
}

// Only the main passes' geometries move between frames: the rest are quads and cubes in place.
std::set<Geometry*> MovingGeometries() {
  SceneObjects& scene = Scene();
  // A set, so a geometry shared by several nodes or passes is kept once. Its order is of no
  // importance, since each placement carries its own pointer.
  std::set<Geometry*> geometries;
  for (const RenderPass* pass : {&scene.mainPass1, &scene.mainPass2, &scene.transparentPass2, &scene.figurePass1})
    CollectGeometries(pass->root, geometries);
  return geometries;
}

}  // namespace

PreviousFrame TakePreviousFrame() {
  SceneObjects& scene = Scene();
  PreviousFrame previous;
  for (Geometry* geometry : MovingGeometries())
    previous.placements.push_back({geometry, geometry->oldModel, geometry->oldBones});
  previous.camera1View = scene.sceneCamera1.oldView;
  previous.camera1Projection = scene.sceneCamera1.oldProjection;
  previous.camera2View = scene.sceneCamera2.oldView;
  previous.camera2Projection = scene.sceneCamera2.oldProjection;
  return previous;
}

void RestorePreviousFrame(const PreviousFrame& previous) {
  SceneObjects& scene = Scene();
  for (const PreviousFrame::Placement& placement : previous.placements) {
    placement.geometry->oldModel = placement.oldModel;
    placement.geometry->oldBones = placement.oldBones;
  }
  scene.sceneCamera1.oldView = previous.camera1View;
  scene.sceneCamera1.oldProjection = previous.camera1Projection;
  scene.sceneCamera2.oldView = previous.camera2View;
  scene.sceneCamera2.oldProjection = previous.camera2Projection;
}

}  // namespace lumivane
