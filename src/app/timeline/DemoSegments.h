#pragma once

#include <vector>

namespace lumivane {

// A stretch of the demo's script with the effect that plays in it.
struct DemoSegment {
  double start;  // seconds of demo time
  double end;
  const char* name;
  // Milliseconds of a core a recorded frame of it took, measured in the chunks of a whole
  // recording side by side on llvmpipe; only their ratios matter, to share out the work.
  int recordedFrameCost;
};

// Every segment, in time order; the last one ends with the demo's recorded run.
const std::vector<DemoSegment>& DemoSegments();
// The name of the segment that plays at the given demo time.
const char* SegmentOf(double time);
// The segment that plays at the given demo time (the first one before it starts).
const DemoSegment& SegmentAt(double time);

}  // namespace lumivane
