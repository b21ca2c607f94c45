#include "app/frame/Smoke.h"

#include <GL/glew.h>

#include "app/frame/BackgroundTask.h"
#include "app/frame/FrameJobs.h"
#include "app/setup/SceneObjects.h"
#include "fluid/DensityBounds.h"
#include "fluid/CudaFluid.h"

namespace lumivane {

namespace {

// The solver's step runs here while the frame draws what does not read the volume.
BackgroundTask& SolverThread() {
  static BackgroundTask task;
  return task;
}

// The filter's blend of cells at the threshold may round to just above it.
constexpr float kBlendRounding = 0.999f;

}  // namespace

void StepSmoke() {
  StartSmokeStep();
  FinishSmokeStep();
}

void StartSmokeStep() {
  SolverThread().Start([] { Scene().fluid->Step(); });
  DrawSmokeBackFaces();
}

void FinishSmokeStep() {
  SolverThread().Wait();
  CudaFluid& fluid = *Scene().fluid;
  fluid.ExportDensity();
  BoundSmokeRays(fluid.ExportedDensity(), fluid.GetResolution());
}

void BoundSmokeRays(const float* cells, cudaExtent size) {
  Scene().smokeReach = FetchReach(CellsAbove(cells, size, kVisibleSmokeDensity * kBlendRounding), size);
}

void StepSmokeSolver() { Scene().fluid->Step(); }

void DrawSmokeBackFaces() {
  SceneObjects& scene = Scene();
  // The back-face image has the size of its target, not of the window.
  scene.sceneCamera2.setViewport(512, 512);
  DrawPass(scene.fluidBackPass);
  scene.sceneCamera2.setViewport(800, 800);
}

void DrawSmokeOntoFrame() {
  SceneObjects& scene = Scene();
  Camera& camera = scene.sceneCamera2;
  const int frameWidth = camera.width, frameHeight = camera.height;
  // The rays end at the scene's surfaces, in the depth of the framebuffer the smoke is added to.
  scene.smokeSceneDepth->copyFrom(scene.smokeCompositePass.drawnFramebuffer(), frameWidth, frameHeight);
  camera.setViewport(kSmokeRaysSize, kSmokeRaysSize);
  DrawPass(scene.fluidRayPass);
  camera.setViewport(frameWidth, frameHeight);

  DrawPass(scene.smokeCompositePass);
}

void ResetFluid() { Scene().fluid->Reset(); }

CudaFluid::State KeepSmoke() { return Scene().fluid->Keep(); }

void RestoreSmoke(const CudaFluid::State& kept) { Scene().fluid->Restore(kept); }

}  // namespace lumivane
