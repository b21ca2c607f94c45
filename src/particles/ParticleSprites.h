#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "compute/VectorTypes.h"

namespace lumivane {

// The sparks as they are drawn, built for one view. A spark is a camera-facing quad, slightly
// stretched along its motion, whose corners run from -1 to 1, of which only the disc of radius 1
// is drawn. One triangle holds that quad: corners (-1, -1), (3, -1) and (-1, 3), its long edge
// through the quad's corner (1, 1). Three corners a particle, in draw order, in two arrays: the
// clip-space position, and the spark's values (ramp position, 1 for the emitter's trail or 0 for
// the burst, seconds since the burst, the corner's number 0 to 2).
class ParticleSprites {
 public:
  static constexpr std::uint32_t kCornersPerSprite = 3;

  explicit ParticleSprites(std::uint32_t spriteCount);

  // The view the next Build builds for.
  void Begin(const Mat4& modelView, const Mat4& projection);
  // Any thread: the sprites of the particles drawOrder names, in that order; the helper team
  // shares the work.
  void Build(const float4* positions, const float4* velocities, const unsigned int* drawOrder);

  std::uint32_t spriteCount = 0;
  std::vector<float4> clipCorners;
  std::vector<float4> sparkValues;

 private:
  Mat4 modelView_;
  Mat4 projection_;
};

// The sprites' triangles for a rasterizer: corners 0 1 2 of each, one after the other.
std::vector<std::uint32_t> SpriteCornerIndices(std::uint32_t spriteCount);

}  // namespace lumivane
