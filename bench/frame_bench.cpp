// Whole frames of every demo segment, as the demo renders them (window, llvmpipe, swap), on a
// fixed clock. The demo plays from its start at 4 frames a second of demo time, unmeasured, to
// a point inside each segment; there it renders measured frames 1/30 s of demo time apart (less
// in short segments). The median and p95 frame times of each segment are its counters, with the
// median CPU time the whole process (llvmpipe's threads included) spent on a frame: the work,
// which a busy machine stretches less than the wall clock.
//
// Run from build/, under Xvfb without a display:  ./bench/frame_bench
// One segment (the ones before it still play, unmeasured):  --benchmark_filter='smoke'
// The demo only plays forward, so repetitions would measure later frames: run it again instead.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/startup/Demo.h"
#include "app/timeline/DemoSegments.h"
#include "app/frame/FrameComposition.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/TimeSource.h"
#include "core/Shader.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {
namespace {

constexpr int kMeasuredFrames = 20;
constexpr double kCatchUpDelta = 0.25;

// The clock starts at 1: the frame clock reads 0 as "no frame yet".
constexpr double kClockStart = 1.0;

struct DemoRun {
  GLFWwindow* window = nullptr;
  ManualTimeSource clock{kClockStart};
  bool firstFrameDone = false;

  double demoTime() const { return Scene().renderer->time; }

  // One main-loop iteration with the swap, the delta added before it (none on the first).
  void frame(double delta) {
    if (firstFrameDone) clock.Advance(delta);
    firstFrameDone = true;
    RunFrame();
    glfwSwapBuffers(window);
    glfwPollEvents();
    FinishFrame(window);
  }
};

DemoRun* run = nullptr;

double ProcessCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * (values.size() - 1))];
}

void BM_SegmentFrame(benchmark::State& state, const DemoSegment& segment) {
  const double length = segment.end - segment.start;
  const double measureFrom = segment.start + 0.1 * length;
  const double delta = std::min(1.0 / 30.0, 0.8 * length / kMeasuredFrames);
  while (!run->firstFrameDone || run->demoTime() + kCatchUpDelta < measureFrom) run->frame(kCatchUpDelta);
  if (run->demoTime() < measureFrom) run->frame(measureFrom - run->demoTime());

  std::vector<double> milliseconds, cpuMilliseconds;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = ProcessCpuMilliseconds();
    run->frame(delta);
    cpuMilliseconds.push_back(ProcessCpuMilliseconds() - cpuBegin);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["median_ms"] = Percentile(milliseconds, 0.5);
  state.counters["p95_ms"] = Percentile(milliseconds, 0.95);
  state.counters["median_cpu_ms"] = Percentile(cpuMilliseconds, 0.5);
  state.counters["demo_s"] = run->demoTime();
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  glfwInit();
  lumivane::DemoRun demo;
  demo.window = lumivane::OpenDemoWindow();
  if (!demo.window) {
    std::cerr << "Failed to initialize OpenGL window.\n";
    return 1;
  }
  glfwMakeContextCurrent(demo.window);
  lumivane::SetFrameTimeSource(demo.clock);
  std::unique_ptr<lumivane::Shader> minimal;
  {
    // Start-up prints its progress; keep it out of the results.
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    minimal = lumivane::StartUp();
    std::cout.rdbuf(saved);
  }
  if (!minimal) return 1;
  lumivane::run = &demo;
  for (const lumivane::DemoSegment& segment : lumivane::DemoSegments())
    benchmark::RegisterBenchmark(segment.name, lumivane::BM_SegmentFrame, segment)
        ->Iterations(lumivane::kMeasuredFrames)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lumivane::ShutDown();
  glfwTerminate();
  return 0;
}
