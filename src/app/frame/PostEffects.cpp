#include "app/frame/PostEffects.h"

#include "app/frame/ParticleEffect.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/VelocityPrograms.h"
#include "app/frame/Smoke.h"
#include "core/Console.h"

namespace lumivane {

namespace {

// The three main passes always draw into the same place; the glass figure goes with them, or a
// chain drawing over the window would wipe it out.
void SetMainTargets(const FBOPtr& target) {
  SceneObjects& scene = Scene();
  UseVelocityPrograms(target && target->drawBuffers.size() > 1);
  for (RenderPass* pass : {&scene.mainPass2, &scene.mainPass1, &scene.transparentPass2, &scene.figurePass1}) {
    if (target)
      pass->setTarget(target);
    else
      pass->targets.clear();
  }
}

}  // namespace

PostEffectState& PostEffects() {
  static PostEffectState state;
  return state;
}

void DrawDOF() {
  PrintLine("DRAW DOF");
  SetMainTargets(Scene().fboScene);
  PostEffects().postEffectMode = kDepthOfFieldEffect;
}

void DrawMotionBlur() {
  PrintLine("DRAW DrawMotionBlur");
  PostEffects().postEffectMode = kMotionBlurEffect;
  SetMainTargets(Scene().fboMotionBlur);
}

void ClearPostEffect() {
  SetMainTargets(nullptr);
  PostEffects().postEffectMode = kNoPostEffect;
}

void StartStopParticle() {
  PrintLine(" StartStopParticle()");
  if (ParticleEffectExists()) {
    DestroyParticleEffect();
    return;
  }
  CreateParticleEffect();
  PostEffects().postEffectMode = kParticleEffect;
  SetMainTargets(Scene().fboScene);
}

void ToggleFluidRunning() { PostEffects().fluidRunning = !PostEffects().fluidRunning; }

void ResetOrStartFluid() {
  PostEffectState& state = PostEffects();
  if (state.fluidRunning) ResetFluid();
  state.fluidRunning = !state.fluidRunning;
}

void RestorePostEffects(const PostEffectState& kept) {
  PostEffects() = kept;
  switch (kept.postEffectMode) {
    case kMotionBlurEffect:
      SetMainTargets(Scene().fboMotionBlur);
      break;
    case kDepthOfFieldEffect:
    case kParticleEffect:
      SetMainTargets(Scene().fboScene);
      break;
    default:
      SetMainTargets(nullptr);
      break;
  }
}

void DestroyParticleSystem() {
  if (ParticleEffectExists()) DestroyParticleEffect();
}

}  // namespace lumivane
