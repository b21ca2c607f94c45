#include "app/setup/SceneSetup.h"

#include "app/setup/SceneObjects.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/VelocityPrograms.h"
#include "core/Console.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

void LoadScene(Shader& defaultProgram) {
  Scene().defaultProgram.shader = &defaultProgram;
  CreateRendererAndTargets();
  CreateCamerasAndLight();
  LoadBoxAndSurfacePrograms();
  SetUpShadowBlur();
  LoadModels();
  BuildTransparencyProgram();
  CompleteMainPass2();
  SetUpMotionBlur();
  CompleteShadowPass();
  BuildEnvironmentPrograms();
  LoadVideoScreen();
  SetUpParticles();
  SetUpDepthOfField();
  SetUpBloom();
  SetUpEnvironmentMapping();
  LoadGlassFigure();
  SetUpTransparentRoom();
  CreateFigurePass();
  SetUpSmoke();
  CreateMainPass1();
  UseVelocityPrograms(false);
  PrintLine("Scene loaded");
}

void TurnSphere() {
  SceneObjects& scene = Scene();
  if (!scene.sphere || !scene.renderer) return;
  scene.sphere->placement = rotate(scene.sphere->placement, scene.renderer->deltaTime, {0, 1, 0});
}

}  // namespace lumivane
