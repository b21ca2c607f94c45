#pragma once

#include <vector>

namespace lumivane {

// A stretch of the demo's script with the effect that plays in it.
struct DemoSegment {
  double start;  // seconds of demo time
  double end;
  const char* name;
  // Milliseconds a recorded frame of it took in a chunk of a whole recording (7 processes side
  // by side on 15 cores, llvmpipe); only their ratios matter, to share out a recording's work.
  int recordedFrameCost;
};

// Every segment, in time order; the last one ends with the demo's recorded run.
const std::vector<DemoSegment>& DemoSegments();
// The name of the segment that plays at the given demo time.
const char* SegmentOf(double time);
// The segment that plays at the given demo time (the first one before it starts).
const DemoSegment& SegmentAt(double time);

}  // namespace lumivane
