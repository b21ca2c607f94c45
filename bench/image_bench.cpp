// The start-up's image share: every texture file of the demo's content decoded once per
// iteration, as the model loader does at start-up. Run from build/ like the demo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/Image.h"

namespace lumivane {
namespace {

std::vector<std::string> ContentImages() {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("../Model", error))
    if (entry.is_regular_file() && isLoadableImageName(entry.path().string())) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

void BM_LoadEveryContentImage(benchmark::State& state) {
  const std::vector<std::string> paths = ContentImages();
  if (paths.empty()) {
    state.SkipWithError("no images in ../Model (run from build/)");
    return;
  }
  // The loader's progress lines are not what is measured.
  std::streambuf* const console = std::cout.rdbuf(nullptr);
  for (auto _ : state) {
    for (const std::string& path : paths) {
      Image image;
      benchmark::DoNotOptimize(loadImage(path, image));
    }
  }
  std::cout.rdbuf(console);
  state.counters["images"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_LoadEveryContentImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
