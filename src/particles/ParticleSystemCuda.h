#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "particles/CudaArray.h"
#include "particles/particleCuda.h"

namespace lumivane {

class Camera;
class VertexGeometry;

// 50 000 point particles simulated in device buffers that are OpenGL buffer objects, so the
// renderer draws them where the kernels wrote them. Each frame a few slots of a ring are
// re-emitted at a moving emitter, every particle takes one integration step, and the draw
// indices are ordered by depth along the view. Needs the GL context current and the compute
// device chosen for GL.
class ParticleSystemCuda {
 public:
  static constexpr std::uint32_t kParticleCount = 50000;
  static constexpr std::uint32_t kEmittedPerCall = 5;

  ParticleSystemCuda();
  ~ParticleSystemCuda();
  ParticleSystemCuda(const ParticleSystemCuda&) = delete;
  ParticleSystemCuda& operator=(const ParticleSystemCuda&) = delete;

  // Uploads the block the kernels read; the stored `parameters` are not changed.
  void SetParameters(const ParticleParameters& block);
  // Every slot: a position in the ball (centre, radius) with age 0, and a random velocity of
  // length up to 0.5 with the given lifetime.
  void InitParticles(const Vec3& centre, float radius, float lifetime);
  // Re-emits up to five slots from emitCursor on; the velocity increments accumulate over the
  // slots of one call. Uploads only those slots; does not wrap the cursor.
  void AddParticles(const Vec3& centre, const Vec3& baseVelocity, const Vec3& spread, float radius);
  // One integration step of every particle; then the other buffers become current.
  void Update();
  // Depth keys of the current positions and the draw indices in ascending key order.
  void SortByDepth();
  // The simulation of one frame: emit at the emitter for totalTime and step with frameDelta.
  // The camera's view goes into the parameters for the next sort.
  void Advance(float totalTime, float frameDelta, const Camera& camera);
  // One frame: Advance, sort for the camera's view, and install the current buffers in the
  // point geometry.
  void StepParticles(float totalTime, float frameDelta, const Camera& camera,
                     VertexGeometry& geometry);
  // The same frame in three parts, so that the computing can run on another thread while the
  // GL thread draws what does not read the particles: BeginStep emits and maps the buffers (GL
  // thread), ComputeStep steps and sorts (any thread), FinishStep unmaps and installs them (GL
  // thread). OpenGL must not use the particles' buffers from BeginStep to FinishStep.
  void BeginStep(float totalTime, float frameDelta, const Camera& camera);
  void ComputeStep();
  void FinishStep(VertexGeometry& geometry);
  // FinishStep without installing: the buffers go back to OpenGL.
  void EndStep();

  // What the next frames read: the current particles and the ring cursor (the depth order is
  // made anew every frame), copied out for a later Restore.
  struct State {
    std::vector<float4> positions, velocities;
    std::uint32_t emitCursor = 0;
  };
  State Keep();
  void Restore(const State& state);

  ParticleParameters parameters;
  std::uint32_t particleCount = kParticleCount;
  std::unique_ptr<CudaArray<float4>> positions;   // (x, y, z, age)
  std::unique_ptr<CudaArray<float4>> velocities;  // (vx, vy, vz, lifetime)
  std::unique_ptr<CudaArray<float>> depthKeys;
  std::unique_ptr<CudaArray<unsigned int>> drawIndices;
  std::uint32_t emitCursor = 0;

 private:
  // The emission and the parameters of one frame, before its step.
  void Emit(float totalTime, float frameDelta, const Camera& camera);
  // On mapped buffers.
  void Integrate();
  void SortMapped();
};

// The point the emitter circles: the model point (-0.836, 0.369, -2.916) placed by
// translation(0, 0.1, -5) x scale(0.5). InitParticles fills the first cloud around it.
Vec3 ParticleEmitterBase();
// The emitter at scene time totalTime: the base plus a three-frequency curve of radius up to 5.
Vec3 ParticleEmitterPosition(float totalTime);

}  // namespace lumivane
