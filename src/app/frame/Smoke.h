#pragma once

#include "app/setup/EffectLooks.h"
#include "compute/Arrays.h"
#include "fluid/CudaFluid.h"

namespace lumivane {

// The smoke simulation seen from the frame and the keys.
// While the fluid runs: the box's back faces, one solver step and the density export.
void StepSmoke();
// The same in two halves, so that the frame can draw between them while the solver steps on a
// thread of its own: the step started and the back faces drawn; then, before anything reads
// the volume, the step awaited and its density exported (on the GL thread).
void StartSmokeStep();
void FinishSmokeStep();
// The solver's step alone, for frames that are not drawn: nothing reads its volume there.
void StepSmokeSolver();
// The box's back faces into the back-face image, where the rays read their exit points.
void DrawSmokeBackFaces();
// The ray casting at half size, then added onto the window's frame; only when no other chain
// owns the window.
void DrawSmokeOntoFrame();
// Limits the rays to where the volume's fetches can read a cell above kVisibleSmokeDensity;
// `cells` (x fastest, then y, then z) is what the volume texture now holds.
void BoundSmokeRays(const float* cells, cudaExtent size);
// Clears the simulation to its starting state.
void ResetFluid();
// The simulation at a moment, and back at it.
CudaFluid::State KeepSmoke();
void RestoreSmoke(const CudaFluid::State& kept);

}  // namespace lumivane
