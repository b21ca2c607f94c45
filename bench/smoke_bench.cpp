// The cost of the smoke's two passes on an 800 x 800 frame (the box's back faces at 512 x 512,
// then the ray casting added onto the frame) over the density of 60 solver steps, the box
// covering most of the frame. The solver step itself is not timed. Run from build/; the
// programs are read from ../shader/.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "app/startup/ComputeDevice.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/SetupGroups.h"
#include "app/frame/Smoke.h"
#include "fluid/CudaFluid.h"
#include "scene/RendererOpenGL.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

constexpr int kFrameSize = 800;
constexpr int kSolverSteps = 60;

// The smoke set up on its own, its density stepped, its rays drawn into an off-screen frame.
FBOPtr SetUpSteppedSmoke() {
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ChooseComputeDevice();
  ResetScene();
  SceneObjects& scene = Scene();
  scene.renderer = std::make_unique<RendererOpenGL>();
  scene.sceneCamera2.setViewport(kFrameSize, kFrameSize);
  scene.sceneCamera2.setPerspective(85, 1, 1, 200);
  scene.sceneCamera2.setLookAt({1, 3.5f, 5}, {1, 3.5f, -6.8f}, {0, 1, 0});
  SetUpSmoke();
  for (int i = 0; i < kSolverSteps; ++i) StepSmoke();
  auto frame = std::make_shared<FBO>(kFrameSize, kFrameSize, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
  scene.smokeCompositePass.addTarget(frame);
  std::cout.rdbuf(saved);
  return frame;
}

void BM_SmokePasses(benchmark::State& state) {
  if (!test::RequireGlContext()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const FBOPtr frame = SetUpSteppedSmoke();
  for (auto _ : state) {
    DrawSmokeBackFaces();
    glBindFramebuffer(GL_FRAMEBUFFER, frame->framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSmokeOntoFrame();
    glFinish();
  }
}
BENCHMARK(BM_SmokePasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
