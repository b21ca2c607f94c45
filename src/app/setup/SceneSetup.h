#pragma once

namespace lumivane {

class Shader;

// Builds every render target, camera, light, model, program, scene tree and pass, once. The
// default program is the entry point's; the box and the fallbacks draw with it.
void LoadScene(Shader& defaultProgram);
// Turns the rotating sphere by the renderer's current frame delta (degrees).
void TurnSphere();

}  // namespace lumivane
