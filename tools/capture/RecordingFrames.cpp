#include "capture/RecordingFrames.h"

#include <cmath>

namespace lumivane {

int FrameAtOrAfter(double seconds, int rate) { return static_cast<int>(std::ceil(seconds * rate - 1e-9)); }

FrameSpan FramesBetween(double from, double until, int rate) {
  return {FrameAtOrAfter(from, rate), FrameAtOrAfter(until, rate)};
}

FrameSpan ChunkOf(const FrameSpan& whole, int index, int count) {
  const auto cut = [&](int k) {
    return whole.first + static_cast<int>(static_cast<int64_t>(whole.Count()) * k / count);
  };
  return {cut(index), cut(index + 1)};
}

int64_t SampleAtFrame(int64_t frame, int rate, int sampleRate) { return (frame * sampleRate + rate / 2) / rate; }

double FrameTime(int frame, int rate) { return static_cast<double>(frame) / rate; }

}  // namespace lumivane
