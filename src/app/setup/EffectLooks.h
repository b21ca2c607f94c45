#pragma once

#include "core/TransferTexture.h"

namespace lumivane {

// How the effects look, fixed by the set-up and read by the frame.

// The particles' colour by age: green at birth, through red and blue, to white.
TransferTexturePtr MakeParticleAgeRamp();

// The ray casting shows nothing of a density at or below this, whatever its billows add.
inline constexpr float kVisibleSmokeDensity = 4.0f;
// The rays are cast at half the frame's size: the smoke has no detail finer than that.
inline constexpr int kSmokeRaysSize = 400;

}  // namespace lumivane
