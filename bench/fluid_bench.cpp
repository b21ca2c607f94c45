// The smoke solver's cost per step, its growth with the grid and its parallel speed-up.
//   OMP_NUM_THREADS=1 ./bench/fluid_bench   vs   OMP_NUM_THREADS=2 ./bench/fluid_bench
// A step runs on one team of up to OMP_NUM_THREADS threads, whatever the machine's load (the demo
// runs with OMP_WAIT_POLICY=passive); on a busy machine wall times vary, instruction counts
// (valgrind --tool=callgrind) do not.
// Runs under a display (xvfb-run -a) because the solver exports into an OpenGL texture.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

#include "fluid/CudaFluid.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

std::unique_ptr<CudaFluid> MakeFluid(std::size_t edge) {
  test::RequireGlContext();
  cudaGLSetGLDevice(0);
  std::unique_ptr<CudaFluid> fluid;
  test::CaptureConsole(  // the construction log is not the benchmark's
      [&] { fluid = std::make_unique<CudaFluid>(make_cudaExtent(edge, edge, edge)); });
  // Some smoke to move, as in the running demo.
  for (int i = 0; i < 2; ++i) fluid->Step();
  return fluid;
}

// The threads a launch team gets.
int TeamSize() {
  int threads = 1;
#pragma omp parallel
#pragma omp single
  threads = omp_get_num_threads();
  return threads;
}

void ReportCells(benchmark::State& state, std::size_t edge) {
  const double cells = static_cast<double>(edge * edge * edge);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells));
  state.counters["cells"] = cells;
  state.counters["threads"] = TeamSize();
}

// The demo's per-frame work: one step and the export into the volume texture.
void StepAndExport(benchmark::State& state) {
  auto fluid = MakeFluid(32);
  for (auto _ : state) {
    fluid->Step();
    fluid->ExportDensity();
  }
  ReportCells(state, 32);
}
BENCHMARK(StepAndExport)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void StepOnGrid(benchmark::State& state) {
  const auto edge = static_cast<std::size_t>(state.range(0));
  auto fluid = MakeFluid(edge);
  for (auto _ : state) fluid->Step();
  ReportCells(state, edge);
}
BENCHMARK(StepOnGrid)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(StepOnGrid)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
