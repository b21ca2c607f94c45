#include "capture/RecordingFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/timeline/DemoSegments.h"

namespace lumivane {

int FrameAtOrAfter(double seconds, int rate) { return static_cast<int>(std::ceil(seconds * rate - 1e-9)); }

FrameSpan FramesBetween(double from, double until, int rate) {
  return {FrameAtOrAfter(from, rate), FrameAtOrAfter(until, rate)};
}

namespace {

// What recording the span's first `k` frames costs, for k from 0 to the span's length.
std::vector<int64_t> CostsBefore(const FrameSpan& whole, int rate) {
  std::vector<int64_t> costs(static_cast<size_t>(whole.Count()) + 1, 0);
  for (int k = 0; k < whole.Count(); ++k)
    costs[k + 1] = costs[k] + SegmentAt(FrameTime(whole.first + k, rate)).recordedFrameCost;
  return costs;
}

// The frames before each cut, from 0 to the span's length: before cut k as many as cost at most
// k / count of the whole.
std::vector<int> CostBalancedCuts(const FrameSpan& whole, int count, int rate) {
  const std::vector<int64_t> costsBefore = CostsBefore(whole, rate);
  std::vector<int> cuts;
  for (int k = 0; k <= count; ++k) {
    const int64_t share = costsBefore.back() * k / count;
    const auto after = std::upper_bound(costsBefore.begin(), costsBefore.end(), share);
    cuts.push_back(static_cast<int>(after - costsBefore.begin()) - 1);
  }
  return cuts;
}

std::vector<int> EqualCuts(int frames, int count) {
  std::vector<int> cuts;
  for (int k = 0; k <= count; ++k) cuts.push_back(static_cast<int>(static_cast<int64_t>(frames) * k / count));
  return cuts;
}

bool LeavesAChunkEmpty(const std::vector<int>& cuts) {
  return std::adjacent_find(cuts.begin(), cuts.end()) != cuts.end();
}

}  // namespace

std::vector<FrameSpan> ChunksOf(const FrameSpan& whole, int count, int rate) {
  std::vector<int> cuts = CostBalancedCuts(whole, count, rate);
  if (LeavesAChunkEmpty(cuts)) cuts = EqualCuts(whole.Count(), count);  // a frame costs more than a share
  std::vector<FrameSpan> chunks;
  for (int k = 0; k < count; ++k) chunks.push_back({whole.first + cuts[k], whole.first + cuts[k + 1]});
  return chunks;
}

int64_t SampleAtFrame(int64_t frame, int rate, int sampleRate) { return (frame * sampleRate + rate / 2) / rate; }

double FrameTime(int frame, int rate) { return static_cast<double>(frame) / rate; }

}  // namespace lumivane
