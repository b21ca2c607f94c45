#pragma once

#include "core/TransferTexture.h"

namespace lumivane {

// The particles' colour by age: green at birth, through red and blue, to white.
TransferTexturePtr MakeParticleAgeRamp();

// The particle effect: its point geometry in `particleNode` and the particle system feeding it.
// Absent at start; only the post-effect switches create and destroy it.
bool ParticleEffectExists();
void CreateParticleEffect();
void DestroyParticleEffect();
// One simulation step for this frame, when the effect exists: begun on the GL thread, computed
// on a thread of its own, and finished (GL thread) before anything draws the particles.
void StartParticleStep();
void FinishParticleStep();

}  // namespace lumivane
