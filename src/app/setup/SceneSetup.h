#pragma once

namespace lumivane {

// Builds every render target, camera, light, model, program, scene tree and pass, once.
void LoadScene();
// Turns the rotating sphere by the renderer's current frame delta (degrees).
void TurnSphere();

}  // namespace lumivane
