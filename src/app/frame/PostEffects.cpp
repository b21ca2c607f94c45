#include "app/frame/PostEffects.h"

#include <array>

#include "app/frame/ParticleEffect.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/VelocityPrograms.h"
#include "app/state/EffectActions.h"
#include "app/frame/Smoke.h"
#include "core/Console.h"

namespace lumivane {

namespace {

constexpr size_t kMainPassCount = 4;

std::array<RenderPass*, kMainPassCount> MainPasses() {
  SceneObjects& scene = Scene();
  return {&scene.mainPass2, &scene.mainPass1, &scene.transparentPass2, &scene.figurePass1};
}

void SetTarget(RenderPass& pass, const FBOPtr& target) {
  if (target)
    pass.setTarget(target);
  else
    pass.targets.clear();
}

void UseVelocityProgramsFor(const FBOPtr& mainTarget) {
  UseVelocityPrograms(mainTarget && mainTarget->drawBuffers.size() > 1);
}

// The three main passes always draw into the same place; the glass figure goes with them, or a
// chain drawing over the window would wipe it out.
void SetMainTargets(const FBOPtr& target) {
  UseVelocityProgramsFor(target);
  for (RenderPass* pass : MainPasses()) SetTarget(*pass, target);
}

}  // namespace

PostEffectState& PostEffects() { return TheDemoState().postEffects; }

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

void ApplyAskedEffectActions() {
  for (EffectAction action : TakeAskedEffectActions()) {
    switch (action) {
      case EffectAction::kDepthOfField: DrawDOF(); break;
      case EffectAction::kMotionBlur: DrawMotionBlur(); break;
      case EffectAction::kNoEffect: ClearPostEffect(); break;
      case EffectAction::kStartStopParticles: StartStopParticle(); break;
      case EffectAction::kToggleFluid: ToggleFluidRunning(); break;
      case EffectAction::kResetOrStartFluid: ResetOrStartFluid(); break;
    }
  }
}

MainTargets KeepMainTargets() {
  MainTargets kept;
  for (RenderPass* pass : MainPasses()) kept.push_back(pass->firstTarget());
  return kept;
}

void RestoreMainTargets(const MainTargets& kept) {
  const std::array<RenderPass*, kMainPassCount> passes = MainPasses();
  for (size_t i = 0; i < passes.size() && i < kept.size(); ++i) SetTarget(*passes[i], kept[i]);
  UseVelocityProgramsFor(Scene().mainPass2.firstTarget());
}

void DestroyParticleSystem() {
  if (ParticleEffectExists()) DestroyParticleEffect();
}

}  // namespace lumivane
