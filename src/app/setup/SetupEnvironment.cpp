#include <utility>

#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/ModelloaderFBX.h"
#include "scene/RendererOpenGL.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

struct FaceView {
  Vec3 direction, up;
};

// The cube-map face order with the usual upside-down side faces.
constexpr FaceView kFaceViews[6] = {
    {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}},
};

void SetUpCubeCamera(Camera& camera, const Vec3& eye) {
  for (int face = 0; face < 6; ++face)
    camera.setCubeFaceView(face, eye, eye + kFaceViews[face].direction, kFaceViews[face].up);
  camera.setViewport(FBOCubeMap::kFaceSize, FBOCubeMap::kFaceSize);
  camera.useCubeFaceViews = true;
}

// Where the sphere and the glass figure stand; their cube maps are rendered from there.
const Vec3 kSpherePosition{-4, 2, 4};
const Vec3 kFigurePosition{6.717f, 3.25f, -9.754f};

void LoadSphere() {
  SceneObjects& scene = Scene();
  VertexGeometry* sphere = FirstMesh(LoadModelFile("../Model/kugel.fbx", false));
  if (!sphere) return;
  sphere->placement = translationMatrix(kSpherePosition.x, kSpherePosition.y, kSpherePosition.z) * sphere->placement;
  sphere->sourceTransform = scaleMatrix(0.5f, 0.5f, 0.5f);
  UploadTextures(*sphere);
  sphere->textures[1] = scene.fboShadow;
  sphere->textures[5] = scene.cubeScene;
  UseProgram(*sphere, 0, scene.environment);
  UseProgram(*sphere, 1, scene.shadow);
  scene.rootShadowCasters->addChild(NewNode(sphere));
  scene.rootScene2->addChild(NewNode(sphere));
  scene.sphere = sphere;
}

// The program a geometry of scene 2 has in its reflection: the light-mapped surfaces one that
// leaves out what the sphere cannot show, the others theirs without velocity (a cube face has
// no velocity image).
const Program* ReflectionProgram(const Geometry& geometry) {
  SceneObjects& scene = Scene();
  const Shader* own = geometry.shaderFor(0);
  if (own == scene.lightmap.shader) return &scene.lightmapReflected;
  const std::pair<const Program*, const Program*> reflected[] = {
      {&scene.skeletonMotion, &scene.skeletonMotionWithoutVelocity},
      {&scene.parallax, &scene.parallaxWithoutVelocity},
      {&scene.environment, &scene.environmentWithoutVelocity},
      {&scene.defaultProgram, &scene.defaultProgram}};
  for (const auto& [program, inReflection] : reflected)
    if (own == program->shader) return inReflection;
  return nullptr;
}

void UseReflectionPrograms(const SceneNode* node) {
  if (!node || !node->geometry) return;
  if (const Program* program = ReflectionProgram(*node->geometry))
    UseProgram(*node->geometry, kReflectionPassIndex, *program);
  for (const SceneNode* child : node->children) UseReflectionPrograms(child);
}

}  // namespace

void BuildEnvironmentPrograms() {
  SceneObjects& scene = Scene();
  scene.debugShading = BuildProgram("debug_shading");
  scene.environment = BuildProgram("environment");
  scene.environmentWithoutVelocity = BuildProgramWithoutVelocity("environment");
  scene.lightmapReflected = BuildProgram("lightmap_reflected");
}

void SetUpEnvironmentMapping() {
  SceneObjects& scene = Scene();
  scene.cubeCameraSphere.setPerspective(90, 1, 2, 50);
  SetUpCubeCamera(scene.cubeCameraSphere, kSpherePosition);
  scene.cubeCameraFigure.setPerspective(90, 1, 0.5f, 50);
  SetUpCubeCamera(scene.cubeCameraFigure, kFigurePosition);

  scene.cubeScene = std::make_shared<FBOCubeMap>();
  // The room is closed around the sphere: a face seen from behind lies behind one seen from the front.
  SetUpPass(scene.envCubePass2, kReflectionPassIndex, scene.rootScene2, scene.cubeCameraSphere, scene.cubeScene,
            CullingState(PassState::Cull::kBack));
  SetUpPass(scene.envCubePass1, 0, scene.rootScene1, scene.cubeCameraFigure, scene.cubeScene);

  scene.envNormal = BuildProgram("env_normal");
  scene.cubeCameraConvert.setOrtho(-1, 1, -1, 1, 0, 10);
  SetUpCubeCamera(scene.cubeCameraConvert, {0, 0, 0});
  scene.cubeConverted = std::make_shared<FBOCubeMap>();
  scene.conversionCube = Keep(makeUnitCube());
  scene.conversionCube->textures[0] = scene.cubeScene;
  UseProgram(*scene.conversionCube, 0, scene.envNormal);
  SetUpPass(scene.envConvertPass, 0, NewNode(scene.conversionCube), scene.cubeCameraConvert, scene.cubeConverted);

  PrintLine("Start ENVIRONMENT MAPPING");
  LoadSphere();
  UseReflectionPrograms(scene.rootScene2);
  CheckSetupErrors();
}

void LoadGlassFigure() {
  SceneObjects& scene = Scene();
  const ModelloaderFBX& loader = LoadModelFile("../Model/figure.fbx", true);
  if (loader.geometries().empty()) return;
  VertexGeometry& figure = *loader.geometries().front();
  figure.placement = translationMatrix(kFigurePosition.x, kFigurePosition.y, kFigurePosition.z) * figure.placement *
                     scaleMatrix(0.25f, 0.26f, 0.25f);
  figure.textures[5] = scene.cubeConverted;
  UseProgram(figure, 0, scene.debugShading);
  scene.glassFigure = &figure;
}

void CreateFigurePass() {
  SceneObjects& scene = Scene();
  SetUpPass(scene.figurePass1, 0, NewNode(scene.glassFigure), scene.sceneCamera1, nullptr, SeeThroughState());
}

void CreateMainPass1() {
  SceneObjects& scene = Scene();
  SetUpPass(scene.mainPass1, 0, scene.rootScene1, scene.sceneCamera1, scene.fboScene,
            CullingState(PassState::Cull::kBack));
}

}  // namespace lumivane
