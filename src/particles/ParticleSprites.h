#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "particles/CudaArray.h"

namespace lumivane {

class VertexGeometry;

// The sparks as the particle pass draws them, built on the CPU for one view instead of by a
// geometry program, which llvmpipe would run on the one thread that issues the draws. A spark is
// a camera-facing quad, slightly stretched along its motion, whose corners run from -1 to 1 and
// whose fragment program draws only the disc of radius 1 in it. One triangle holds that quad:
// corners (-1, -1), (3, -1) and (-1, 3), its long edge through the quad's corner (1, 1). Half
// the triangles of two a quad, for the thread that sets them up and bins them; the fragments it
// adds all fall outside the disc. Three corners a particle, in draw order, in two GL buffers:
// the clip-space position, and what the fragment program reads (ramp position, 1 for the
// emitter's trail or 0 for the burst, seconds since the burst, the corner's number 0 to 2).
class ParticleSprites {
 public:
  static constexpr std::uint32_t kCornersPerSprite = 3;

  // Needs the GL context current and the compute device chosen for GL.
  explicit ParticleSprites(std::uint32_t spriteCount);

  // GL thread: makes the buffers writable for a Build with this view. OpenGL must not use them
  // until End.
  void Begin(const Mat4& modelView, const Mat4& projection);
  // Any thread, between Begin and End: the sprites of the particles drawOrder names, in that
  // order; the helper team shares the work.
  void Build(const float4* positions, const float4* velocities, const unsigned int* drawOrder);
  // GL thread: installs the buffers as the geometry's positions and texture coordinates.
  void End(VertexGeometry& geometry);

  std::uint32_t spriteCount = 0;
  std::unique_ptr<CudaArray<float4>> clipCorners;
  std::unique_ptr<CudaArray<float4>> sparkValues;

 private:
  Mat4 modelView_;
  Mat4 projection_;
};

// The sprites' triangles: corners 0 1 2 of each, one after the other.
std::vector<std::uint32_t> SpriteCornerIndices(std::uint32_t spriteCount);

}  // namespace lumivane
