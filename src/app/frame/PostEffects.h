#pragma once

#include <vector>

#include "app/state/DemoState.h"
#include "core/FBO.h"

namespace lumivane {

// The demo state's effect switches.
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

// Where each main pass draws (null: the window). No switch tells it at the start: the scene
// draws into its target with no chain to show it, the glass figure into the window.
using MainTargets = std::vector<FBOPtr>;
MainTargets KeepMainTargets();
// Back at kept targets, with the programs that write velocity where the target takes it.
void RestoreMainTargets(const MainTargets& kept);
// Teardown: destroys the particle system if one is alive.
void DestroyParticleSystem();

}  // namespace lumivane
