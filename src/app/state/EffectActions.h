#pragma once

#include <vector>

namespace lumivane {

// What the timeline's flags and the digit keys ask of the effect switches. They only ask; the
// main loop applies what was asked, in the order it was asked, at its fixed places.
enum class EffectAction {
  kDepthOfField,
  kMotionBlur,
  kNoEffect,
  kStartStopParticles,
  kToggleFluid,         // the fluid flag: no reset
  kResetOrStartFluid,   // key '5'
};

void AskFor(EffectAction action);
// What was asked since the last call, oldest first.
std::vector<EffectAction> TakeAskedEffectActions();

}  // namespace lumivane
