#pragma once

#include "app/state/FreeLookState.h"

namespace lumivane {

// Which chain runs after the scene: any value other than these behaves as none.
enum PostEffectModeValue : int {
  kNoPostEffect = 0,
  kMotionBlurEffect = 1,
  kDepthOfFieldEffect = 2,
  kParticleEffect = 3,
};

// The effect switches.
struct PostEffectState {
  int postEffectMode = kNoPostEffect;
  bool fluidRunning = false;
};

// What the demo itself carries from one frame to the next, in one process-wide value that a kept
// state copies whole. The scene objects' moving values (cameras, light, poses, the room's order,
// the passes' targets), the clock, the timeline and the simulations keep their own and are kept
// beside it.
struct DemoState {
  int frameCounter = 0;  // frames drawn so far
  PostEffectState postEffects;
  FreeLookState freeLook;
};

DemoState& TheDemoState();

}  // namespace lumivane
