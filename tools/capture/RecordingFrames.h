#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// Frames of a recording on its fixed clock: frame k shows the demo at k / rate.
struct FrameSpan {
  int first = 0;
  int end = 0;  // exclusive
  int Count() const { return end - first; }
  bool operator==(const FrameSpan& other) const { return first == other.first && end == other.end; }
};

// The first frame at or after a time.
int FrameAtOrAfter(double seconds, int rate);
// The frames from `from` to `until` (exclusive).
FrameSpan FramesBetween(double from, double until, int rate);
// The `count` chunks of a span, cut at frame boundaries, each about as costly to record as the
// next: a frame costs what its segment's frames cost (DemoSegment's recordedFrameCost), so chunks
// are longer where the demo is cheap. Where those cuts would leave a chunk without frames, and
// within one segment, the cuts are equal, the first ones a frame shorter where the frames do not
// share out evenly.
std::vector<FrameSpan> ChunksOf(const FrameSpan& whole, int count, int rate);
// The sound track's first sample of a frame.
int64_t SampleAtFrame(int64_t frame, int rate, int sampleRate);
// A frame's time, which FrameAtOrAfter takes back to the same frame.
double FrameTime(int frame, int rate);

}  // namespace lumivane
