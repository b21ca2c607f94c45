// Per-frame cost of the particle effect (50 000 particles) and of the per-triangle depth sort.
// Both work inside GL buffer objects of a hidden context, as in the demo.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <random>
#include <streambuf>
#include <vector>

#include "app/setup/EffectLooks.h"
#include "app/setup/ProgramInterfaces.h"
#include "compute/Device.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "particles/BloomPyramid.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "particles/PolygonSorter.h"
#include "particles/SparkSplat.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

// Keeps the system's progress lines ("Particles added" every frame, a line per triangle) out of
// the benchmark's report.
class SilentStdout {
 public:
  SilentStdout() : saved_(std::cout.rdbuf(&discard_)) {}
  ~SilentStdout() { std::cout.rdbuf(saved_); }

 private:
  struct Discard : std::streambuf {
    int overflow(int c) override { return c; }
  } discard_;
  std::streambuf* saved_;
};

bool SharedComputeContext() {
  static const bool ready = test::RequireGlContext() && cudaGLSetGLDevice(0) == cudaSuccess;
  return ready;
}

std::unique_ptr<ParticleSystemCuda> RunningParticleSystem() {
  SilentStdout silent;
  auto system = std::make_unique<ParticleSystemCuda>();
  system->InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  ParticleParameters frame = system->parameters;
  frame.timeStep = 0.02f;
  frame.viewVector = make_float3(0.3f, 0.5f, 10);
  system->SetParameters(frame);
  return system;
}

template <typename FrameWork>
void RunParticleFrames(benchmark::State& state, FrameWork work) {
  if (!SharedComputeContext()) return state.SkipWithError("no GL context");
  const auto system = RunningParticleSystem();
  SilentStdout silent;
  for (auto _ : state) {
    work(*system);
    if (system->emitCursor >= system->particleCount) system->emitCursor = 0;
  }
  state.SetItemsProcessed(state.iterations() * system->particleCount);
}

void BM_ParticleFrame(benchmark::State& state) {
  RunParticleFrames(state, [](ParticleSystemCuda& system) {
    system.AddParticles(ParticleEmitterPosition(90), {0, 0, 0}, {0.05f, 0, 0.05f}, 0.1f);
    system.Update();
    system.SortByDepth();
  });
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleAdd(benchmark::State& state) {
  RunParticleFrames(state, [](ParticleSystemCuda& system) {
    system.AddParticles(ParticleEmitterPosition(90), {0, 0, 0}, {0.05f, 0, 0.05f}, 0.1f);
  });
}
BENCHMARK(BM_ParticleAdd)->Unit(benchmark::kMicrosecond);

void BM_ParticleUpdate(benchmark::State& state) {
  RunParticleFrames(state, [](ParticleSystemCuda& system) { system.Update(); });
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticleSortByDepth(benchmark::State& state) {
  RunParticleFrames(state, [](ParticleSystemCuda& system) { system.SortByDepth(); });
}
BENCHMARK(BM_ParticleSortByDepth)->Unit(benchmark::kMicrosecond);

// The sparks' sprites for one view, built over the helper team.
void BM_ParticleSprites(benchmark::State& state) {
  if (!SharedComputeContext()) return state.SkipWithError("no GL context");
  const auto system = RunningParticleSystem();
  SilentStdout silent;
  for (int frame = 0; frame < 30; ++frame) system->AddParticles(ParticleEmitterPosition(90), {0, 0, 0}, {0.05f, 0, 0.05f}, 0.1f);
  system->Update();
  system->SortByDepth();
  ParticleSprites sprites(system->particleCount);
  Camera camera;
  camera.setPerspective(45, 1, 0.1f, 100);
  camera.setLookAt({0, 1, 8}, ParticleEmitterBase(), {0, 1, 0});
  system->positions->Map();
  system->velocities->Map();
  system->drawIndices->Map();
  for (auto _ : state) {
    sprites.Begin(camera.view, camera.projection);
    sprites.Build(system->positions->devicePtr[system->positions->current],
                system->velocities->devicePtr[system->velocities->current], system->drawIndices->devicePtr[0]);
  }
  system->EndStep();
  state.SetItemsProcessed(state.iterations() * system->particleCount);
}
BENCHMARK(BM_ParticleSprites)->Unit(benchmark::kMicrosecond);

// The sparks 100 frames into the burst, built for an 800 x 800 view of it.
std::unique_ptr<ParticleSprites> BurstSprites() {
  const auto system = RunningParticleSystem();
  SilentStdout silent;
  Camera camera;
  camera.setViewport(800, 800);
  camera.setPerspective(45, 1, 0.1f, 100);
  camera.setLookAt(ParticleEmitterBase() + Vec3(1, 1, 8), ParticleEmitterBase(), {0, 1, 0});
  for (int frame = 0; frame < 100; ++frame) system->Advance(90 + frame * 0.02f, 0.02f, camera);
  system->SortByDepth();
  auto sprites = std::make_unique<ParticleSprites>(system->particleCount);
  system->positions->Map();
  system->velocities->Map();
  system->drawIndices->Map();
  sprites->Begin(camera.view, camera.projection);
  sprites->Build(system->positions->devicePtr[system->positions->current],
                 system->velocities->devicePtr[system->velocities->current], system->drawIndices->devicePtr[0]);
  system->EndStep();
  return sprites;
}

// The burst's sparks drawn into the splat, over a scene depth that hides none of them.
void DrawBurst(SparkSplat& splat, const ParticleSprites& sprites) {
  static const std::vector<std::uint32_t> farDepth(800 * 800, 0xffffffffu);
  splat.Draw(sprites.clipCorners.data(), sprites.sparkValues.data(), sprites.spriteCount,
             SparkLookOf(DefaultMaterial(), Light()), farDepth.data(), {0, 0, 0, 0});
}

// The sparks drawn over the helper team, 800 x 800 as in the demo.
void BM_SparkSplat(benchmark::State& state) {
  if (!SharedComputeContext()) return state.SkipWithError("no GL context");
  const auto sprites = BurstSprites();
  SparkSplat splat(800, 800, *MakeParticleAgeRamp());
  for (auto _ : state) DrawBurst(splat, *sprites);
  state.SetItemsProcessed(state.iterations() * sprites->spriteCount);
}
BENCHMARK(BM_SparkSplat)->Unit(benchmark::kMillisecond)->UseRealTime();

// The burst's glow levels made from its sparks over the helper team.
void BM_BloomPyramid(benchmark::State& state) {
  if (!SharedComputeContext()) return state.SkipWithError("no GL context");
  const auto sprites = BurstSprites();
  SparkSplat splat(800, 800, *MakeParticleAgeRamp());
  DrawBurst(splat, *sprites);
  BloomPyramid glow(800);
  for (auto _ : state) glow.Build(splat.Pixels().data());
}
BENCHMARK(BM_BloomPyramid)->Unit(benchmark::kMillisecond)->UseRealTime();

// A strip of triangles over random vertices in a room-sized box.
std::unique_ptr<VertexGeometry> RandomMesh(std::uint32_t triangles) {
  std::mt19937 random(triangles);
  std::uniform_real_distribution<float> coordinate(-5, 5);
  std::vector<Vec4> positions(triangles + 2);
  for (Vec4& p : positions) p = {coordinate(random), coordinate(random), coordinate(random), 1};
  std::vector<std::uint32_t> indices;
  indices.reserve(3 * std::size_t{triangles});
  for (std::uint32_t t = 0; t < triangles; ++t) indices.insert(indices.end(), {t, t + 1, t + 2});
  const std::size_t n = positions.size();
  return std::make_unique<VertexGeometry>(std::move(positions), std::vector<Vec3>(n),
                                          std::vector<Vec2>(n), std::vector<Vec4>(),
                                          std::vector<Vec4>(), std::move(indices));
}

void BM_PolygonSort(benchmark::State& state) {
  if (!SharedComputeContext()) return state.SkipWithError("no GL context");
  const auto triangles = static_cast<std::uint32_t>(state.range(0));
  PolygonSorter sorter;
  {
    SilentStdout silent;
    sorter.Init(*RandomMesh(triangles));
  }
  Camera camera;
  camera.setPerspective(60, 1, 0.1f, 100);
  camera.setLookAt({0, 1, 12}, {0, 0, 0}, {0, 1, 0});
  const Mat4 m = camera.projection * camera.view;
  for (auto _ : state) sorter.Sort(m);
  state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_PolygonSort)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
