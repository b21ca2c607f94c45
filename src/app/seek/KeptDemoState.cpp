#include <cstdint>

#include "app/frame/FrameComposition.h"
#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/frame/SceneAnimation.h"
#include "app/frame/Smoke.h"
#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/state/DemoState.h"
#include "app/timeline/FrameClock.h"
#include "app/timeline/Timeline.h"
#include "particles/RandomInUnitBall.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

// The scene objects' values that move from frame to frame.
struct SceneMotion {
  float frameDelta = 0;
  MainTargets mainTargets;
  KeptAnimation animation;
  Mat4 spherePlacement;
  unsigned int videoPlayTime = 0;
  Camera sceneCamera1, sceneCamera2, lightCamera;
  Light light;
};

SceneMotion KeepSceneMotion() {
  SceneObjects& scene = Scene();
  SceneMotion motion;
  motion.frameDelta = scene.renderer->deltaTime;
  motion.mainTargets = KeepMainTargets();
  motion.animation = KeepAnimation();
  if (scene.sphere) motion.spherePlacement = scene.sphere->placement;
  if (scene.video) motion.videoPlayTime = scene.video->playTime;
  motion.sceneCamera1 = scene.sceneCamera1;
  motion.sceneCamera2 = scene.sceneCamera2;
  motion.lightCamera = scene.lightCamera;
  motion.light = scene.light;
  return motion;
}

void RestoreSceneMotion(const SceneMotion& motion) {
  SceneObjects& scene = Scene();
  scene.renderer->deltaTime = motion.frameDelta;
  RestoreMainTargets(motion.mainTargets);
  RestoreAnimation(motion.animation);
  if (scene.sphere) scene.sphere->placement = motion.spherePlacement;
  if (scene.video) scene.video->playTime = motion.videoPlayTime;
  scene.sceneCamera1 = motion.sceneCamera1;
  scene.sceneCamera2 = motion.sceneCamera2;
  scene.lightCamera = motion.lightCamera;
  scene.light = motion.light;
}

// The simulations keep their own.
struct Simulations {
  KeptParticleEffect particles;
  CudaFluid::State smoke;
  std::uint64_t randomDraws = 0;
};

Simulations KeepSimulations() {
  Simulations kept;
  kept.particles = KeepParticleEffect();
  if (Scene().fluid) kept.smoke = KeepSmoke();
  kept.randomDraws = Rand15Draws();
  return kept;
}

void RestoreSimulations(const Simulations& kept) {
  RestoreParticleEffect(kept.particles);
  if (Scene().fluid) RestoreSmoke(kept.smoke);
  RestoreRand15Draws(kept.randomDraws);  // after the particle effect's creation drew its own
}

}  // namespace

class KeptDemoState {
 public:
  DemoState demo;
  FrameClock::State clock;
  TimelineState timeline;
  SceneMotion scene;
  Simulations simulations;
};

std::shared_ptr<const KeptDemoState> KeepDemoState() {
  return std::make_shared<const KeptDemoState>(KeptDemoState{
      TheDemoState(), DemoFrameClock().Kept(), KeepTimeline(), KeepSceneMotion(), KeepSimulations()});
}

double KeptTime(const KeptDemoState& state) { return state.clock.totalTime; }

void RestoreDemoState(const KeptDemoState& state) {
  TheDemoState() = state.demo;
  DemoFrameClock().Restore(state.clock);
  Scene().renderer->time = state.clock.totalTime;
  RestoreTimeline(state.timeline);
  RestoreSceneMotion(state.scene);
  RestoreSimulations(state.simulations);
}

}  // namespace lumivane
