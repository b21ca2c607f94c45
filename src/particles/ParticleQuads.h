#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "particles/CudaArray.h"

namespace lumivane {

class VertexGeometry;

// The sparks as the particle pass draws them: a camera-facing quad per particle, slightly
// stretched along its motion, built on the CPU for one view instead of by a geometry program,
// which llvmpipe would run on the one thread that issues the draws. Four corners a particle, in
// draw order, in two GL buffers: the clip-space position, and what the fragment program reads
// (ramp position, 1 for the emitter's trail or 0 for the burst, seconds since the burst, the
// corner's number: bit 0 right, bit 1 top).
class ParticleQuads {
 public:
  static constexpr std::uint32_t kCornersPerQuad = 4;
  static constexpr std::uint32_t kIndicesPerQuad = 6;

  // Needs the GL context current and the compute device chosen for GL.
  explicit ParticleQuads(std::uint32_t quadCount);

  // GL thread: makes the buffers writable for a Build with this view. OpenGL must not use them
  // until End.
  void Begin(const Mat4& modelView, const Mat4& projection);
  // Any thread, between Begin and End: the quads of the particles drawOrder names, in that
  // order; the helper team shares the work.
  void Build(const float4* positions, const float4* velocities, const unsigned int* drawOrder);
  // GL thread: installs the buffers as the geometry's positions and texture coordinates.
  void End(VertexGeometry& geometry);

  std::uint32_t quadCount = 0;
  std::unique_ptr<CudaArray<float4>> clipCorners;
  std::unique_ptr<CudaArray<float4>> sparkValues;

 private:
  Mat4 modelView_;
  Mat4 projection_;
};

// Two triangles a quad over its corners 0 1 2 and 2 1 3, as a strip of the four draws them.
std::vector<std::uint32_t> QuadCornerIndices(std::uint32_t quadCount);

}  // namespace lumivane
