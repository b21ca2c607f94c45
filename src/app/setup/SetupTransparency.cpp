#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "particles/PolygonSorter.h"
#include "scene/ModelloaderFBX.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

std::unique_ptr<PolygonSorter> SorterFor(const VertexGeometry* mesh) {
  if (!mesh) return nullptr;
  auto sorter = std::make_unique<PolygonSorter>();
  sorter->Init(*mesh);
  return sorter;
}

void LoadTransparentRoom() {
  SceneObjects& scene = Scene();
  VertexGeometry* room = FirstMesh(LoadModelFile("../Model/transparent_living_room.fbx", false));
  if (!room) return;
  // The room shows the glass's pattern.
  if (scene.glass && scene.glass->textures.count(0)) room->textures[0] = scene.glass->textures.at(0);
  UseProgram(*room, 0, scene.transparency);
  scene.transparentRoom = room;
}

}  // namespace

void BuildTransparencyProgram() {
  PrintLine("_________________ Light ____________________");
  Scene().transparency = BuildProgram("debug_transpacy");
}

void SetUpTransparentRoom() {
  SceneObjects& scene = Scene();
  PrintLine("__________________ TRANSPARCY SORTING __________________ ");
  LoadTransparentRoom();
  scene.roomSorter = SorterFor(scene.transparentRoom);
  scene.figureSorter = SorterFor(scene.glassFigure);
  PrintLine("NEXT OBJECT");
  // The sphere is the root's own geometry; without one, the far-away box stands in.
  scene.rootTransparent = NewNode(scene.sphere ? scene.sphere : scene.box);
  if (scene.transparentRoom) scene.rootTransparent->addChild(NewNode(scene.transparentRoom));
  SetUpPass(scene.transparentPass2, 0, scene.rootTransparent, scene.sceneCamera2, scene.fboScene, SeeThroughState());
}

}  // namespace lumivane
