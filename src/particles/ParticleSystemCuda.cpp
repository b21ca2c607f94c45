#include "particles/ParticleSystemCuda.h"

#include <cmath>

#include "core/Console.h"
#include "fluid/Cuda.h"
#include "particles/RandomInUnitBall.h"
#include "scene/Camera.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

ParticleParameters ConstructionParameters() {
  ParticleParameters block;
  block.acceleration = make_float3(0, 0, 0);
  block.accelerationScale = 1;
  block.timeStep = 0.1f;
  block.viewVector = make_float3(0, 0, 1);
  return block;
}

float3 ToFloat3(const Vec3& v) { return make_float3(v.x, v.y, v.z); }

std::vector<float4> CurrentContents(CudaArray<float4>& array) {
  std::vector<float4> contents(array.count);
  array.Map();
  cudaSafeCall(cudaMemcpy(contents.data(), array.devicePtr[array.current], contents.size() * sizeof(float4),
                          cudaMemcpyDeviceToHost));
  array.Unmap();
  return contents;
}

void FillCurrent(CudaArray<float4>& array, const std::vector<float4>& contents) {
  array.Map();
  cudaSafeCall(cudaMemcpy(array.devicePtr[array.current], contents.data(), contents.size() * sizeof(float4),
                          cudaMemcpyHostToDevice));
  array.Unmap();
}

}  // namespace

Vec3 ParticleEmitterBase() {
  const Mat4 placement = translationMatrix(0, 0.1f, -5) * scaleMatrix(0.5f, 0.5f, 0.5f);
  return (placement * Vec4(-0.836f, 0.369f, -2.916f, 1)).xyz();
}

Vec3 ParticleEmitterPosition(float totalTime) {
  const float t = totalTime;
  const Vec3 curve(std::cos(1.24f * t) * std::sin(3.12f * t),
                   std::sin(2.97f * t) * std::cos(0.81f * t), std::cos(t) * std::sin(1.231f * t));
  return ParticleEmitterBase() + 5.0f * curve;
}

ParticleSystemCuda::ParticleSystemCuda() : parameters(ConstructionParameters()) {
  SetParameters(parameters);
  positions = std::make_unique<CudaArray<float4>>();
  velocities = std::make_unique<CudaArray<float4>>();
  drawIndices = std::make_unique<CudaArray<unsigned int>>();
  depthKeys = std::make_unique<CudaArray<float>>();
  positions->Init(particleCount, true, true);
  velocities->Init(particleCount, true, true);
  drawIndices->Init(particleCount, false, true);
  depthKeys->Init(particleCount, false, false);
}

ParticleSystemCuda::~ParticleSystemCuda() {
  PrintLine("~ParticleSystemCuda(void)");
  positions.reset();
  PrintLine("~ParticleSystemCuda(void) 1");
  velocities.reset();
  PrintLine("~ParticleSystemCuda(void) 2");
  depthKeys.reset();
  PrintLine("~ParticleSystemCuda(void) 3");
  drawIndices.reset();
  PrintLine("~ParticleSystemCuda(void) 4");
}

void ParticleSystemCuda::SetParameters(const ParticleParameters& block) {
  UploadParticleParameters(block);
}

void ParticleSystemCuda::InitParticles(const Vec3& centre, float radius, float lifetime) {
  for (std::uint32_t i = 0; i < particleCount; ++i) {
    const Vec3 p = centre + radius * RandomInUnitBall();
    positions->hostPtr[i] = make_float4(p.x, p.y, p.z, 0);
    const Vec3 v = 0.5f * RandomInUnitBall();
    velocities->hostPtr[i] = make_float4(v.x, v.y, v.z, lifetime);
  }
  positions->CopyToDevice(0, particleCount);
  velocities->CopyToDevice(0, particleCount);
}

void ParticleSystemCuda::AddParticles(const Vec3& centre, const Vec3& baseVelocity,
                                      const Vec3& spread, float radius) {
  const std::uint32_t start = emitCursor;
  std::uint32_t added = 0;
  Vec3 v = baseVelocity;
  while (emitCursor < particleCount && added < kEmittedPerCall) {
    const Vec3 p = centre + radius * RandomInUnitBall();
    positions->hostPtr[emitCursor] = make_float4(p.x, p.y, p.z, 0);
    const Vec3 r = RandomInUnitBall();
    v = v + Vec3(spread.x * r.x, spread.y * r.y, spread.z * r.z);
    velocities->hostPtr[emitCursor] = make_float4(v.x, v.y, v.z, 1);
    ++emitCursor;
    ++added;
  }
  PrintLine("Particles added");
  positions->CopyToDevice(start, added);
  velocities->CopyToDevice(start, added);
}

void ParticleSystemCuda::Update() {
  positions->Map();
  velocities->Map();
  Integrate();
  positions->Unmap();
  velocities->Unmap();
}

void ParticleSystemCuda::Integrate() {
  IntegrateParticles(positions->devicePtr[positions->other],
                     velocities->devicePtr[velocities->other],
                     positions->devicePtr[positions->current],
                     velocities->devicePtr[velocities->current], particleCount);
  positions->Swap();
  velocities->Swap();
}

void ParticleSystemCuda::SortByDepth() {
  positions->Map();
  drawIndices->Map();
  SortMapped();
  positions->Unmap();
  drawIndices->Unmap();
}

void ParticleSystemCuda::SortMapped() {
  SortParticleIndicesByDepth(positions->devicePtr[positions->current], depthKeys->devicePtr[0],
                             drawIndices->devicePtr[0], particleCount);
}

ParticleSystemCuda::State ParticleSystemCuda::Keep() {
  return {CurrentContents(*positions), CurrentContents(*velocities), emitCursor};
}

void ParticleSystemCuda::Restore(const State& state) {
  FillCurrent(*positions, state.positions);
  FillCurrent(*velocities, state.velocities);
  emitCursor = state.emitCursor;
}

void ParticleSystemCuda::Emit(float totalTime, float frameDelta, const Camera& camera) {
  const Vec3 emitter = ParticleEmitterPosition(totalTime);

  ParticleParameters frame = parameters;
  frame.timeStep = frameDelta;
  frame.viewVector = ToFloat3(camera.GetPosition() - camera.GetCenterPositon());
  SetParameters(frame);

  AddParticles(emitter, Vec3(0, 0, 0), Vec3(0.05f, 0, 0.05f), 0.1f);
  if (emitCursor > particleCount - 1) emitCursor = 0;
}

void ParticleSystemCuda::Advance(float totalTime, float frameDelta, const Camera& camera) {
  Emit(totalTime, frameDelta, camera);
  Update();
}

void ParticleSystemCuda::StepParticles(float totalTime, float frameDelta, const Camera& camera,
                                       VertexGeometry& geometry) {
  BeginStep(totalTime, frameDelta, camera);
  ComputeStep();
  FinishStep(geometry);
}

void ParticleSystemCuda::BeginStep(float totalTime, float frameDelta, const Camera& camera) {
  Emit(totalTime, frameDelta, camera);
  positions->Map();
  velocities->Map();
  drawIndices->Map();
}

void ParticleSystemCuda::ComputeStep() {
  Integrate();
  SortMapped();
}

void ParticleSystemCuda::FinishStep(VertexGeometry& geometry) {
  EndStep();
  geometry.positionBuffer = positions->bufferId[positions->current];
  geometry.texCoordBuffers[0] = velocities->bufferId[velocities->current];
  geometry.indexBuffer = drawIndices->bufferId[0];
}

void ParticleSystemCuda::EndStep() {
  positions->Unmap();
  velocities->Unmap();
  drawIndices->Unmap();
}

}  // namespace lumivane
