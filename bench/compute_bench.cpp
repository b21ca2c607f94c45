// The compute runtime's own costs: an empty grid launch (the fork and join of its blocks), a
// team's sequence of empty fused launches (their hand-overs), and linear texture fetches, the work that
// dominates the smoke kernels.
//   OMP_NUM_THREADS=1 ./bench/compute_bench   vs   ./bench/compute_bench

#include <benchmark/benchmark.h>

#include <vector>

#include "compute/CellLaunch.h"
#include "compute/Runtime.h"

namespace lumivane {
namespace {

texture<float4, 3> field_tex;

void Nothing(float*) {}

void EmptyLaunch(benchmark::State& state) {
  const dim3 grid(16, 4, 1), block(8, 8, 8);  // the 32^3 smoke grid's geometry
  for (auto _ : state) cudaLaunchKernel(Nothing, grid, block, 0, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * 32 * 32 * 32);
}
BENCHMARK(EmptyLaunch)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The skeleton of a smoke step: one team, 30 fused launches of empty work over the 32^3 grid,
// each done when its last chunk is.
void TeamOfThirtyLaunches(benchmark::State& state) {
  const cudaExtent grid = make_cudaExtent(32, 32, 32);
  const std::vector<RowPiece> nothing{[](std::uint64_t, std::uint64_t) {}};
  for (auto _ : state)
    RunOnTeam(CellTeamSize(grid), [&] {
      for (int launch = 0; launch < 30; ++launch) LaunchRowPieces(grid, nothing);
    });
}
BENCHMARK(TeamOfThirtyLaunches)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Sixteen trilinear fetches off the cell centres per thread.
void Fetch(float4* out) {
  const unsigned x = threadIdx.x + blockIdx.x * blockDim.x;
  const unsigned y = threadIdx.y + blockIdx.y * blockDim.y;
  const unsigned z = threadIdx.z + blockIdx.z * blockDim.z;
  float4 sum{0, 0, 0, 0};
  for (int k = 0; k < 16; ++k) {
    const float4 v = tex3D(field_tex, x + 0.3f + 0.01f * k, y + 0.7f, z + 0.2f);
    sum.x += v.x;
    sum.w += v.w;
  }
  out[x + 32 * (y + 32 * z)] = sum;
}

void TrilinearFetches(benchmark::State& state) {
  const cudaChannelFormatDesc format = cudaCreateChannelDesc<float4>();
  cudaArray_t array = nullptr;
  cudaMalloc3DArray(&array, &format, make_cudaExtent(32, 32, 32));
  field_tex.filterMode = cudaFilterModeLinear;
  cudaBindTextureToArray(field_tex, array);
  std::vector<float4> out(32 * 32 * 32);
  for (auto _ : state) cudaLaunchKernel(Fetch, dim3(4, 4, 4), dim3(8, 8, 8), 0, nullptr, out.data());
  state.SetItemsProcessed(state.iterations() * 32 * 32 * 32 * 16);
  cudaFreeArray(array);
}
BENCHMARK(TrilinearFetches)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
