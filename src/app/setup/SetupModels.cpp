#include <algorithm>
#include <limits>
#include <vector>

#include "app/setup/ProgramInterfaces.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/ModelloaderFBX.h"
#include "scene/RendererOpenGL.h"
#include "scene/VertexGeometry.h"

namespace lumivane {


namespace {

// Every root carries a geometry; the box stands far outside every view for that.
const Vec3 kOutOfSight{10000, 0, 0};
constexpr float kFiguresStartTime = 70;

// Without a mesh in box.fbx the roots still need their geometry: a cube at the same place.
Geometry* LoadBox() {
  VertexGeometry* box = FirstMesh(LoadModelFile("../Model/box.fbx", false));
  if (!box) box = Keep(makeUnitCube());
  box->placement = translationMatrix(kOutOfSight.x, kOutOfSight.y, kOutOfSight.z);
  return box;
}

// The static rooms: lit through the light map, shadowed by the shadow map on unit 1.
// The diagonal of a mesh's world-space box: a room's floor, ceiling and walls are its largest.
float WorldExtent(const VertexGeometry& mesh) {
  const Mat4 model = mesh.placement * mesh.sourceTransform;
  constexpr float kHuge = std::numeric_limits<float>::max();
  Vec3 low{kHuge, kHuge, kHuge}, high{-kHuge, -kHuge, -kHuge};
  for (const Vec4& position : mesh.positions) {
    const Vec4 world = model * position;
    low = {std::min(low.x, world.x), std::min(low.y, world.y), std::min(low.z, world.z)};
    high = {std::max(high.x, world.x), std::max(high.y, world.y), std::max(high.z, world.z)};
  }
  return mesh.positions.empty() ? 0 : length(high - low);
}

// Smallest first, so that what stands in the room is drawn before the shell around it and the
// depth test rejects the hidden parts of the shell before they are shaded.
void AddRoomMeshes(const ModelloaderFBX& loader, SceneNode& root) {
  SceneObjects& scene = Scene();
  std::vector<VertexGeometry*> meshes;
  for (const auto& mesh : loader.geometries()) meshes.push_back(mesh.get());
  std::stable_sort(meshes.begin(), meshes.end(),
                   [](const VertexGeometry* a, const VertexGeometry* b) { return WorldExtent(*a) < WorldExtent(*b); });
  for (VertexGeometry* mesh : meshes) {
    UseProgram(*mesh, 0, scene.lightmap);
    UploadTextures(*mesh);
    mesh->textures[1] = scene.fboShadow;
    root.addChild(NewNode(mesh));
  }
}

FbxCameraLink CameraLink(const ModelloaderFBX& loader) {
  FbxCameraLink link;
  link.scene = &loader.scene();
  link.cameraNodes = loader.cameraNodes();
  link.animStackNames = loader.animStackNames();
  return link;
}

void LoadFigures() {
  SceneObjects& scene = Scene();
  scene.figureLoader = &LoadModelFile("../Model/scene8.fbx", true);
  const auto& meshes = scene.figureLoader->geometries();
  scene.figureMeshes.assign(meshes.size(), nullptr);
  for (size_t i = 0; i < meshes.size(); ++i) {
    PrintLine("---");
    PrintLine("loader i: ", i);
    VertexGeometry& mesh = *meshes[i];
    scene.figureMeshes[i] = &mesh;
    mesh.keepsBackFaces = true;
    mesh.placement = translationMatrix(0, 0.1f, -5) * scaleMatrix(0.5f, 0.5f, 0.5f) * mesh.placement;
    UseProgram(mesh, 0, scene.skeletonMotion);
    UseProgram(mesh, 1, scene.shadowSkeleton);
    mesh.startTime = kFiguresStartTime;
    UploadTextures(mesh);
    mesh.textures[1] = scene.fboShadow;
    scene.rootShadowCasters->addChild(NewNode(&mesh));
    scene.rootScene2->addChild(NewNode(&mesh));
  }
}

void LoadGlass() {
  SceneObjects& scene = Scene();
  VertexGeometry* glass = FirstMesh(LoadModelFile("../Model/glass.fbx", false));
  if (!glass) return;
  glass->placement = translationMatrix(-11.8f, 0, 0.5f) * glass->placement;
  for (const auto& [unit, texture] : glass->textures) {
    scene.renderer->loadTexture(texture);
    PrintLine("it->second: ", texture->GetTexName(), " - - - ", unit);
  }
  glass->textures[2] = scene.fboShadow;
  UseProgram(*glass, 0, scene.parallax);
  UseProgram(*glass, 1, scene.shadow);
  scene.rootShadowCasters->addChild(NewNode(glass));
  scene.rootScene2->addChild(NewNode(glass));
  scene.glass = glass;
}

}  // namespace

void LoadBoxAndSurfacePrograms() {
  SceneObjects& scene = Scene();
  scene.box = LoadBox();
  UploadTextures(*scene.box);
  scene.box->textures[1] = scene.fboShadow;
  scene.lightmap = BuildProgram("lightmap");
  scene.lightmapWithoutVelocity = BuildProgramWithoutVelocity("lightmap");
  scene.defaultProgram.interface = &ProgramInterfaceOf("minimal");
  scene.passTexture = BuildProgram("pass_texture");
  scene.shadow = BuildProgram("shadow");
}

void LoadModels() {
  SceneObjects& scene = Scene();
  UseProgram(*scene.box, 0, scene.defaultProgram);
  UseProgram(*scene.box, 1, scene.shadow);
  scene.rootScene2 = NewNode(scene.box);
  scene.rootShadowCasters = NewNode(scene.box);

  scene.skeletonMotion = BuildProgram("skeleton_motion");
  scene.skeletonMotionWithoutVelocity = BuildProgramWithoutVelocity("skeleton_motion");
  scene.shadowSkeleton = BuildProgram("shadow_skeleton");
  PrintLine("SH SKELETON CREATED");
  LoadFigures();

  PrintLine();
  PrintLine("Load Sleeping Room");
  const ModelloaderFBX& livingRoom = LoadModelFile("../Model/living_room2.fbx", true);
  AddRoomMeshes(livingRoom, *scene.rootScene2);
  scene.rootScene1 = NewNode(scene.box);
  const ModelloaderFBX& sleepRoom = LoadModelFile("../Model/sleep_room.fbx", true);
  AddRoomMeshes(sleepRoom, *scene.rootScene1);
  scene.sceneCamera1Link = CameraLink(sleepRoom);
  scene.sceneCamera2Link = CameraLink(livingRoom);

  PrintLine("___________________Parallax___________________");
  scene.parallax = BuildProgram("parallax");
  scene.parallaxWithoutVelocity = BuildProgramWithoutVelocity("parallax");
  LoadGlass();
}

void CompleteMainPass2() {
  SceneObjects& scene = Scene();
  // The rooms and their furniture are closed: a face seen from behind lies behind one seen from
  // the front.
  SetUpPass(scene.mainPass2, 0, scene.rootScene2, scene.sceneCamera2, scene.fboScene,
            CullingState(PassState::Cull::kBack));
}

void CompleteShadowPass() {
  SceneObjects& scene = Scene();
  SetUpPass(scene.shadowPass, 1, scene.rootShadowCasters, scene.lightCamera, scene.fboShadowUnblurred,
            CullingState(PassState::Cull::kFront));
}

void LoadVideoScreen() {
  SceneObjects& scene = Scene();
  PrintLine("VIDEO:");
  scene.video = std::make_shared<AVIVideo>();
  scene.video->Open("../video/Komp 1_1.avi");
  scene.video->Update(10);

  Geometry& screen = *NewScreenQuad();
  screen.placement = translationMatrix(-15.06f, 3.2f, -4.447f) * rotationMatrix(90, 0, 1, 0) * scaleMatrix(1, 0.75f, 1);
  screen.sourceTransform = scaleMatrix(1.5f, 1.5f, 1.5f);
  screen.textures[0] = scene.video;
  screen.keepsBackFaces = true;
  UseProgram(screen, 0, scene.lightmap);
  scene.rootScene2->addChild(NewNode(&screen));
  scene.videoScreen = &screen;
}

}  // namespace lumivane
