#include <cstdint>

#include "app/frame/FrameComposition.h"
#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/frame/SceneAnimation.h"
#include "app/frame/Smoke.h"
#include "app/state/FreeLookState.h"
#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/FrameClock.h"
#include "app/timeline/Timeline.h"
#include "particles/RandomInUnitBall.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

class KeptDemoState {
 public:
  FrameClock::State clock;
  float frameDelta = 0;
  int frameCounter = 0;
  TimelineState timeline;
  KeptPostEffects postEffects;
  KeptParticleEffect particles;
  CudaFluid::State smoke;
  KeptAnimation animation;
  std::uint64_t randomDraws = 0;
  Mat4 spherePlacement;
  unsigned int videoPlayTime = 0;
  Camera sceneCamera1, sceneCamera2, lightCamera;
  Light light;
  FreeLookState freeLook;
};

std::shared_ptr<const KeptDemoState> KeepDemoState() {
  SceneObjects& scene = Scene();
  auto state = std::make_shared<KeptDemoState>();
  state->clock = DemoFrameClock().Kept();
  state->frameDelta = scene.renderer->deltaTime;
  state->frameCounter = FrameCounter();
  state->timeline = KeepTimeline();
  state->postEffects = KeepPostEffects();
  state->particles = KeepParticleEffect();
  if (scene.fluid) state->smoke = KeepSmoke();
  state->animation = KeepAnimation();
  state->randomDraws = Rand15Draws();
  if (scene.sphere) state->spherePlacement = scene.sphere->placement;
  if (scene.video) state->videoPlayTime = scene.video->playTime;
  state->sceneCamera1 = scene.sceneCamera1;
  state->sceneCamera2 = scene.sceneCamera2;
  state->lightCamera = scene.lightCamera;
  state->light = scene.light;
  state->freeLook = FreeLook();
  return state;
}

double KeptTime(const KeptDemoState& state) { return state.clock.totalTime; }

void RestoreDemoState(const KeptDemoState& state) {
  SceneObjects& scene = Scene();
  DemoFrameClock().Restore(state.clock);
  scene.renderer->time = state.clock.totalTime;
  scene.renderer->deltaTime = state.frameDelta;
  RestoreFrameCounter(state.frameCounter);
  RestoreTimeline(state.timeline);
  RestorePostEffects(state.postEffects);
  RestoreParticleEffect(state.particles);
  if (scene.fluid) RestoreSmoke(state.smoke);
  RestoreAnimation(state.animation);
  RestoreRand15Draws(state.randomDraws);  // after the particle effect's creation drew its own
  if (scene.sphere) scene.sphere->placement = state.spherePlacement;
  if (scene.video) scene.video->playTime = state.videoPlayTime;
  scene.sceneCamera1 = state.sceneCamera1;
  scene.sceneCamera2 = state.sceneCamera2;
  scene.lightCamera = state.lightCamera;
  scene.light = state.light;
  FreeLook() = state.freeLook;
}

}  // namespace lumivane
