#include "app/timeline/DemoSegments.h"

namespace lumivane {

const std::vector<DemoSegment>& DemoSegments() {
  static const std::vector<DemoSegment> segments = {
      {0, 25, "scene 1"},
      {25, 30, "scene 1, depth of field"},
      {30, 40, "scene 2, depth of field"},
      {40, 45, "scene 2"},
      {45, 70, "scene 2, figures"},
      {70, 80, "motion blur"},
      {80, 89, "no effect"},
      {89, 124, "particles and bloom"},
      {124, 125, "after the particles"},
      {125, 140, "smoke"},
  };
  return segments;
}

const char* SegmentOf(double time) {
  const char* name = DemoSegments().front().name;
  for (const DemoSegment& segment : DemoSegments())
    if (time >= segment.start) name = segment.name;
  return name;
}

}  // namespace lumivane
