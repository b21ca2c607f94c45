#pragma once

namespace lumivane {

// The surfaces of both scenes' main passes drawn with the programs that write the velocity
// image, or with their variants without it: only a target with a velocity image is worth the
// work those programs do a vertex.
void UseVelocityPrograms(bool withVelocity);

}  // namespace lumivane
