#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/Math.h"

namespace lumivane {

// A random point in the unit ball by rejection: three draws of 0..32767 mapped to -1..1 (the
// first becomes z, the second y, the third x), repeated until the point is no farther than 1.
template <typename Draw>
Vec3 RandomInUnitBall(Draw&& draw) {
  const auto unit = [&draw] { return static_cast<float>(draw() / 32767.0 * 2.0 - 1.0); };
  for (;;) {
    const float z = unit();
    const float y = unit();
    const float x = unit();
    if (std::sqrt(x * x + y * y + z * z) <= 1.0f) return {x, y, z};
  }
}

// The C library's generator cut to 0..32767 (glibc's rand has 31 bits; the high ones are kept).
int Rand15();
// How many draws Rand15 has taken from the generator's unseeded start; the C library keeps its
// state to itself, so a kept moment remembers this count instead.
std::uint64_t Rand15Draws();
// The generator as it was after `draws` draws from its unseeded start.
void RestoreRand15Draws(std::uint64_t draws);

// From the C library's generator, which the system never seeds: the same cloud on every run.
inline Vec3 RandomInUnitBall() { return RandomInUnitBall(Rand15); }

}  // namespace lumivane
