#pragma once

#include <vector>

#include "core/FBO.h"

namespace lumivane {

// Which chain runs after the scene: any value other than these behaves as none.
enum PostEffectModeValue : int {
  kNoPostEffect = 0,
  kMotionBlurEffect = 1,
  kDepthOfFieldEffect = 2,
  kParticleEffect = 3,
};

// The switches' process-wide state.
struct PostEffectState {
  int postEffectMode = kNoPostEffect;
  bool fluidRunning = false;
};

PostEffectState& PostEffects();

// The post-effect switches the timeline's flags and the digit keys run. Each takes effect in the
// next frame.
void DrawDOF();
void DrawMotionBlur();
void ClearPostEffect();
// Creates the particle effect when there is none (and switches to its chain), destroys it
// otherwise (leaving the chain as it is).
void StartStopParticle();
// The fluid flag: inverts the fluid-running switch, without a reset.
void ToggleFluidRunning();
// Key '5': a running fluid is reset and stopped; a stopped one starts from where it is.
void ResetOrStartFluid();
// Applies every effect action asked for since the last call, in the order asked.
void ApplyAskedEffectActions();

// The switches with where each main pass draws (null: the window). No mode tells it at the
// start: the scene draws into its target with no chain to show it, the glass figure into the
// window.
struct KeptPostEffects {
  PostEffectState switches;
  std::vector<FBOPtr> mainTargets;
};
KeptPostEffects KeepPostEffects();
void RestorePostEffects(const KeptPostEffects& kept);
// Teardown: destroys the particle system if one is alive.
void DestroyParticleSystem();

}  // namespace lumivane
