#pragma once

#include <optional>

#include "particles/ParticleSystemCuda.h"

namespace lumivane {

// The particle effect: the particle system and its sparks, which `particlePass` describes (the
// camera, the bloom's first level over the scene's depth) and the compute runtime's threads draw.
// Absent at start; only the post-effect switches create and destroy it.
bool ParticleEffectExists();
void CreateParticleEffect();
void DestroyParticleEffect();
// One simulation step for this frame, when the effect exists: begun on the GL thread while the
// particle camera still has the last frame's view (the depth order is made for it), started
// once the camera has this frame's view (the sprites are built for it) and computed on a thread
// of its own, and finished (GL thread) before anything draws the particles.
void BeginParticleStep();
void StartParticleStep();
void FinishParticleStep();
// The sparks of this frame's step, once the scene's opaque drawing is issued: the GL thread reads
// the scene's depth (waiting for that drawing), and the sparks and their glow's levels are drawn
// on the effect's thread while the frame issues what follows; finishing writes the sparks into
// the pass's target and the levels into the bloom's blurred targets, before anything reads them.
// Both do nothing while the effect is absent.
void StartDrawingSparks();
void FinishDrawingSparks();
// The same step without what only a drawing needs (the depth order), for frames not drawn.
void AdvanceParticleEffect();

// The effect's simulation at a moment; none while the effect is absent.
using KeptParticleEffect = std::optional<ParticleSystemCuda::State>;
KeptParticleEffect KeepParticleEffect();
// Back at a kept moment: the effect is created or destroyed as the moment had it, and its
// particles put back. Creating it draws random numbers.
void RestoreParticleEffect(const KeptParticleEffect& kept);

}  // namespace lumivane
