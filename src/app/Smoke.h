#pragma once

namespace lumivane {

// The smoke simulation seen from the frame and the keys.
// While the fluid runs: the box's back faces, one solver step and the density export.
void StepSmoke();
// The same in two halves, so that the frame can draw between them while the solver steps on a
// thread of its own: the step started and the back faces drawn; then, before anything reads
// the volume, the step awaited and its density exported (on the GL thread).
void StartSmokeStep();
void FinishSmokeStep();
// The box's back faces into the back-face image, where the rays read their exit points.
void DrawSmokeBackFaces();
// The ray casting added onto the window's frame; only when no other chain owns the window.
void DrawSmokeOntoFrame();
// Clears the simulation to its starting state.
void ResetFluid();

}  // namespace lumivane
