#include "particles/particleCuda.h"

#include <thrust/tuple.h>

#include "compute/ConstantSymbol.h"
#include "compute/VectorClones.h"
#include "fluid/Cuda.h"
#include "particles/StableRadixSort.h"

namespace lumivane {

namespace {

// Device constant memory.
ParticleParameters particle_parameter;

struct thrust_Integrate {
  // (positions out, velocities out, positions in, velocities in)
  template <typename Particle>
  void operator()(Particle particle) const {
    const ParticleParameters& c = particle_parameter;
    const float4 p = thrust::get<2>(particle);
    const float4 v = thrust::get<3>(particle);
    const float step = c.timeStep;
    const float ax = c.acceleration.x * c.accelerationScale * step;
    const float ay = c.acceleration.y * c.accelerationScale * step;
    const float az = c.acceleration.z * c.accelerationScale * step;
    const float3 velocity = make_float3(v.x + ax, v.y + ay, v.z + az);
    float age = p.w + 10.0f * step;
    if (age > v.w) age = v.w;
    thrust::get<0>(particle) =
        make_float4(p.x + velocity.x * step, p.y + velocity.y * step, p.z + velocity.z * step, age);
    thrust::get<1>(particle) = make_float4(velocity.x, velocity.y, velocity.z, v.w);
  }
};

// Reads the position's members one by one: a copy of the whole float4, or the view vector read
// from the constant block after every key's store (which might have changed it), keeps the loop
// over particles from vectorising.
struct thrust_CalcDepth {
  float3 view;  // the constant block's, taken at launch

  // (position, depth key)
  template <typename Particle>
  void operator()(Particle particle) const {
    const float4& p = thrust::get<0>(particle);
    thrust::get<1>(particle) = -(view.x * p.x + view.y * p.y + view.z * p.z);
  }
};

// The device's one thread per particle: the functor applied to element i of every buffer, in a
// loop the compiler can vectorise. 50 000 particles take less time than waking a team.
template <typename Functor, typename... Elements>
LUMIVANE_VECTOR_CLONES void ForEachParticle(std::uint32_t count, Functor functor,
                                            Elements*... buffers) {
  for (std::uint32_t i = 0; i < count; ++i) functor(thrust::tie(buffers[i]...));
}

}  // namespace

void UploadParticleParameters(const ParticleParameters& parameters) {
  cudaSafeCall(cudaMemcpyToSymbol(particle_parameter, &parameters, sizeof parameters));
}

void IntegrateParticles(float4* positionsOut, float4* velocitiesOut, const float4* positionsIn,
                        const float4* velocitiesIn, std::uint32_t count) {
  ForEachParticle(count, thrust_Integrate(), positionsOut, velocitiesOut, positionsIn,
                  velocitiesIn);
}

void SortParticleIndicesByDepth(const float4* positions, float* depthKeys,
                                unsigned int* drawIndices, std::uint32_t count) {
  ForEachParticle(count, thrust_CalcDepth{particle_parameter.viewVector}, positions, depthKeys);
  StableOrderByFloatKey(depthKeys, drawIndices, count);
}

}  // namespace lumivane
