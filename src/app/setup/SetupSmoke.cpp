#include "app/setup/EffectLooks.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "fluid/CudaFluid.h"
#include "scene/RendererOpenGL.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

// Premultiplied light added onto the frame: only light shows.
PassState AddedLightState() {
  PassState state = CullingState(PassState::Cull::kBack);
  state.blends = true;
  state.blendSource = GL_ONE;
  state.blendDestination = GL_ONE;
  state.clears = false;
  return state;
}

// The simulated cube, placed in the living room.
Mat4 BoxPlacement() { return translationMatrix(1, 3.5f, -6.8f) * scaleMatrix(5, 5, 5); }

FBOPtr CubeTarget() { return std::make_shared<FBO>(512, 512, false, GL_RGBA16F, GL_LINEAR, GL_LINEAR, 0, 1); }

// Read texel by texel: the composite chooses its rays itself. The alpha holds a distance.
FBOPtr RaysTarget() {
  return std::make_shared<FBO>(kSmokeRaysSize, kSmokeRaysSize, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
}

// Both passes of the ray-casting cube reach only where the smoke can show.
void AddSmokeReach(Geometry& cube, int passIndex) {
  SceneObjects& scene = Scene();
  AddCustomUniform(cube, passIndex, "smokeLow", kUniformVec3, &scene.smokeReach.low.x);
  AddCustomUniform(cube, passIndex, "smokeHigh", kUniformVec3, &scene.smokeReach.high.x);
  cube.resolveCustomUniforms(passIndex);
}

}  // namespace

void SetUpSmoke() {
  SceneObjects& scene = Scene();
  PrintLine();
  PrintLine(std::string(49, '_'));
  PrintLine("____________________FULID CUDA____________________");
  scene.fboFrontCube = CubeTarget();
  scene.fboBackCube = CubeTarget();

  scene.colour = BuildProgram("color");
  scene.fluidBox = Keep(makeUnitCube());
  scene.fluidBox->placement = scaleMatrix(10, 10, 10);
  scene.fluidBox->sourceTransform = Mat4();
  UseProgram(*scene.fluidBox, 0, scene.colour);
  UseProgram(*scene.fluidBox, 1, scene.colour);
  SetUpPass(scene.fluidBackPass, 0, NewNode(scene.fluidBox), scene.sceneCamera2, scene.fboBackCube,
            CullingState(PassState::Cull::kFront));
  SetUpPass(scene.fluidFrontPass, 1, NewNode(scene.fluidBox), scene.sceneCamera2, scene.fboFrontCube);
  scene.fluid = std::make_unique<CudaFluid>();
  scene.fluid->SetCubeFbos(scene.fboFrontCube, scene.fboBackCube);

  scene.rayCasting = BuildProgram("raycasting");
  scene.volumeTexture = wrapTexture(kTexture3D, scene.fluid->GetVolumeTexture());
  scene.fluidBox->placement = BoxPlacement();

  scene.rayCastingCube = Keep(makeUnitCube());
  scene.rayCastingCube->placement = BoxPlacement();
  scene.smokeSceneDepth = std::make_shared<DepthCopy>();
  scene.fboSmokeRays = RaysTarget();
  scene.rayCastingCube->textures = {
      {0, scene.fboBackCube}, {1, scene.volumeTexture}, {2, scene.smokeSceneDepth}, {3, scene.fboSmokeRays}};
  UseProgram(*scene.rayCastingCube, 0, scene.rayCasting);
  scene.smokeComposite = BuildProgram("smoke_composite");
  UseProgram(*scene.rayCastingCube, 1, scene.smokeComposite);
  scene.rayCastingCube->customUniforms.resize(2);
  AddCustomUniform(*scene.rayCastingCube, 0, "smokeTime", kUniformFloat, &scene.renderer->time);
  AddCustomUniform(*scene.rayCastingCube, 0, "visibleDensity", kUniformFloat, &kVisibleSmokeDensity);
  AddSmokeReach(*scene.rayCastingCube, 0);
  AddSmokeReach(*scene.rayCastingCube, 1);
  SceneNode* rayCastingNode = NewNode(scene.rayCastingCube);
  SetUpPass(scene.fluidRayPass, 0, rayCastingNode, scene.sceneCamera2, scene.fboSmokeRays,
            CullingState(PassState::Cull::kBack));
  SetUpPass(scene.smokeCompositePass, 1, rayCastingNode, scene.sceneCamera2, nullptr, AddedLightState());
}

}  // namespace lumivane
