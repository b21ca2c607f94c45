#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "app/profiling/PassProfiler.h"

namespace lumivane {

// What the player's frames cost: the wall time of each frame over the last seconds, and every
// pass and step timed by the profiler, summed per stretch of the demo. Seeks' frames go to a
// row of their own.
class FrameCosts {
 public:
  // With the scene loaded: the profiler observes its passes from now on.
  FrameCosts();
  ~FrameCosts();
  FrameCosts(const FrameCosts&) = delete;
  FrameCosts& operator=(const FrameCosts&) = delete;

  // After a played frame at `time`.
  void AfterFrame(double time);
  // After a seek: what its frames measured is not a played frame's cost.
  void AfterSeek();
  // The graph of the recent frame times and the bars of the stretch playing at `time`.
  void Draw(double time) const;
  const FrameProfile& Profile() const { return profiler_.profile(); }

 private:
  struct Sample {
    std::chrono::steady_clock::time_point at;
    float milliseconds;
  };
  PassProfiler profiler_;
  std::deque<Sample> recent_;
};

}  // namespace lumivane
