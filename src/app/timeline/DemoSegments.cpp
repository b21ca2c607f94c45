#include "app/timeline/DemoSegments.h"

namespace lumivane {

const std::vector<DemoSegment>& DemoSegments() {
  static const std::vector<DemoSegment> segments = {
      {0, 25, "scene 1", 21},
      {25, 30, "scene 1, depth of field", 52},
      {30, 40, "scene 2, depth of field", 65},
      {40, 45, "scene 2", 47},
      {45, 70, "scene 2, figures", 53},
      {70, 80, "motion blur", 85},
      {80, 89, "no effect", 63},
      {89, 124, "particles and bloom", 83},
      {124, 125, "after the particles", 90},
      {125, 140, "smoke", 97},
  };
  return segments;
}

const DemoSegment& SegmentAt(double time) {
  const DemoSegment* found = &DemoSegments().front();
  for (const DemoSegment& segment : DemoSegments())
    if (time >= segment.start) found = &segment;
  return *found;
}

const char* SegmentOf(double time) { return SegmentAt(time).name; }

}  // namespace lumivane
