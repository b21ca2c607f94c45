#include "app/frame/FrameJobs.h"

#include <array>

#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/frame/SceneAnimation.h"
#include "app/frame/Smoke.h"
#include "app/profiling/PassProfiler.h"
#include "app/setup/SceneObjects.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

// Which job's finish precedes which pass, in the order the frame finishes them.
struct FrameJob {
  const char* profileRow;
  bool (*due)(float sceneTime);
  void (*begin)();                 // none: nothing to do before the cameras move
  void (*start)(float sceneTime);  // none: all of it happens in the finish
  void (*finish)();
  RenderPass SceneObjects::*finishBefore;
};

bool InSceneTwo(float sceneTime) { return sceneTime >= kSceneTwoStart; }
bool WithFigures(float sceneTime) { return sceneTime >= kFiguresStart; }
bool WithParticles(float) { return ParticleEffectExists(); }
bool WithSmoke(float) { return PostEffects().fluidRunning; }

void AdvanceVideoByTheFrame() { AdvanceVideo(static_cast<int>(Scene().renderer->deltaTime * 1000.0f)); }
void StartSortingTheRoom(float) { StartSortingTransparentRoom(); }
void StartTheParticleStep(float) { StartParticleStep(); }
void StartTheSmokeStep(float) { StartSmokeStep(); }

constexpr std::array<FrameJob, 5> kFrameJobs = {{
    {"video", InSceneTwo, nullptr, nullptr, AdvanceVideoByTheFrame, &SceneObjects::envCubePass2},
    {"figures and room sort", WithFigures, nullptr, StartUpdatingFigures, FinishUpdatingFigures,
     &SceneObjects::envCubePass2},
    {"figures and room sort", WithFigures, BeginSortingTransparentRoom, StartSortingTheRoom,
     FinishSortingTransparentRoom, &SceneObjects::transparentPass2},
    {"particles", WithParticles, BeginParticleStep, StartTheParticleStep, FinishParticleStep,
     &SceneObjects::particlePass},
    {"smoke", WithSmoke, nullptr, StartTheSmokeStep, FinishSmokeStep, &SceneObjects::fluidRayPass},
}};

std::array<bool, kFrameJobs.size()> running{};  // begun and not yet finished

void Finish(size_t job) {
  running[job] = false;
  ProfiledStep step(kFrameJobs[job].profileRow);
  kFrameJobs[job].finish();
}

}  // namespace

void StartFrameJobs(float sceneTime) {
  for (size_t job = 0; job < kFrameJobs.size(); ++job) {
    running[job] = kFrameJobs[job].due(sceneTime);
    if (!running[job] || !kFrameJobs[job].begin) continue;
    ProfiledStep step(kFrameJobs[job].profileRow);
    kFrameJobs[job].begin();
  }
  SceneObjects& scene = Scene();
  if (InSceneTwo(sceneTime))
    FollowFileCamera(scene.sceneCamera2, scene.sceneCamera2Link, sceneTime - kSceneTwoStart);
  for (size_t job = 0; job < kFrameJobs.size(); ++job) {
    if (!running[job] || !kFrameJobs[job].start) continue;
    ProfiledStep step(kFrameJobs[job].profileRow);
    kFrameJobs[job].start(sceneTime);
  }
}

void FinishJobsBefore(const RenderPass& pass) {
  SceneObjects& scene = Scene();
  for (size_t job = 0; job < kFrameJobs.size(); ++job)
    if (running[job] && &(scene.*kFrameJobs[job].finishBefore) == &pass) Finish(job);
}

void DrawPass(RenderPass& pass) {
  FinishJobsBefore(pass);
  Scene().renderer->renderPass(&pass);
}

void FinishFrameJobs() {
  for (size_t job = 0; job < kFrameJobs.size(); ++job)
    if (running[job]) Finish(job);
}

}  // namespace lumivane
