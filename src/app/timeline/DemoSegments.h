#pragma once

#include <vector>

namespace lumivane {

// A stretch of the demo's script with the effect that plays in it.
struct DemoSegment {
  double start;  // seconds of demo time
  double end;
  const char* name;
};

// Every segment, in time order; the last one ends with the demo's recorded run.
const std::vector<DemoSegment>& DemoSegments();
// The name of the segment that plays at the given demo time.
const char* SegmentOf(double time);

}  // namespace lumivane
