// Stable key-value sort of float keys: our radix sort against Thrust's stable_sort_by_key on its
// OpenMP and sequential back-ends and against std::stable_sort, all on the same keys. Every
// iteration first restores the unsorted input; BM_RestoreInput measures that copy alone.

#include <benchmark/benchmark.h>
#include <thrust/execution_policy.h>
#include <thrust/sort.h>
#include <thrust/system/omp/execution_policy.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "particles/StableRadixSort.h"

namespace lumivane {
namespace {

using Index = std::uint32_t;
using Triple = std::array<std::uint32_t, 3>;

// Depth keys as a view produces them: a spread of values with some repeats.
const std::vector<float>& InputKeys(std::size_t count) {
  static std::vector<float> keys;
  if (keys.size() != count) {
    std::mt19937 random(7);
    std::normal_distribution<float> depth(-6.0f, 2.0f);
    keys.resize(count);
    for (float& key : keys) key = depth(random);
  }
  return keys;
}

template <typename Payload>
std::vector<Payload> InputValues(std::size_t count) {
  std::vector<Payload> values(count);
  for (std::size_t i = 0; i < count; ++i) {
    if constexpr (std::is_same_v<Payload, Index>)
      values[i] = static_cast<Index>(i);
    else
      values[i] = Triple{Index(3 * i), Index(3 * i + 1), Index(3 * i + 2)};
  }
  return values;
}

template <typename Payload, typename SortFunction>
void RunSort(benchmark::State& state, SortFunction sort) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<float>& inputKeys = InputKeys(count);
  const std::vector<Payload> inputValues = InputValues<Payload>(count);
  std::vector<float> keys(count);
  std::vector<Payload> values(count);
  for (auto _ : state) {
    std::copy(inputKeys.begin(), inputKeys.end(), keys.begin());
    std::copy(inputValues.begin(), inputValues.end(), values.begin());
    sort(keys.data(), values.data(), count);
    benchmark::DoNotOptimize(keys.data());
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

template <typename Payload>
void BM_RestoreInput(benchmark::State& state) {
  RunSort<Payload>(state, [](float*, Payload*, std::size_t) {});
}

template <typename Payload>
void BM_RadixSort(benchmark::State& state) {
  RunSort<Payload>(state, [](float* keys, Payload* values, std::size_t count) {
    StableSortByFloatKey(keys, values, static_cast<std::uint32_t>(count));
  });
}

// The same sort with the thread count given (second argument) instead of chosen by size.
void BM_RadixSortOnThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(1));
  RunSort<Index>(state, [threads](float* keys, Index* values, std::size_t count) {
    StableSortByFloatKey(keys, values, static_cast<std::uint32_t>(count), threads);
  });
}
BENCHMARK(BM_RadixSortOnThreads)
    ->ArgsProduct({{50000, 1000000}, {1, 2, 4, 15}})
    ->Unit(benchmark::kMicrosecond);

template <typename Payload>
void BM_ThrustOmp(benchmark::State& state) {
  RunSort<Payload>(state, [](float* keys, Payload* values, std::size_t count) {
    thrust::stable_sort_by_key(thrust::omp::par, keys, keys + count, values);
  });
}

template <typename Payload>
void BM_ThrustSequential(benchmark::State& state) {
  RunSort<Payload>(state, [](float* keys, Payload* values, std::size_t count) {
    thrust::stable_sort_by_key(thrust::seq, keys, keys + count, values);
  });
}

template <typename Payload>
void BM_StdStableSort(benchmark::State& state) {
  std::vector<std::pair<float, Payload>> pairs;
  RunSort<Payload>(state, [&pairs](float* keys, Payload* values, std::size_t count) {
    pairs.resize(count);
    for (std::size_t i = 0; i < count; ++i) pairs[i] = {keys[i], values[i]};
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < count; ++i) std::tie(keys[i], values[i]) = pairs[i];
  });
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (std::int64_t count : {1000, 10000, 50000, 100000, 1000000}) bench->Arg(count);
  bench->Unit(benchmark::kMicrosecond);
}

#define LUMIVANE_SORT_BENCHMARKS(Payload)                         \
  BENCHMARK_TEMPLATE(BM_RestoreInput, Payload)->Apply(Sizes);     \
  BENCHMARK_TEMPLATE(BM_RadixSort, Payload)->Apply(Sizes);        \
  BENCHMARK_TEMPLATE(BM_ThrustOmp, Payload)->Apply(Sizes);        \
  BENCHMARK_TEMPLATE(BM_ThrustSequential, Payload)->Apply(Sizes); \
  BENCHMARK_TEMPLATE(BM_StdStableSort, Payload)->Apply(Sizes)

LUMIVANE_SORT_BENCHMARKS(Index);
LUMIVANE_SORT_BENCHMARKS(Triple);

}  // namespace
}  // namespace lumivane

BENCHMARK_MAIN();
