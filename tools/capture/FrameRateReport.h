#pragma once

#include <ostream>
#include <vector>

namespace lumivane {

// The frame rate a viewer of the live demo sees (the window title's 1 / delta) gathered per
// stretch of the README's table, for runs on the wall clock.
class FrameRateReport {
 public:
  // One frame that played at demo time T after a frame of `delta` seconds; frames outside every
  // stretch, and the first frame (delta 0), are left out.
  void Add(double time, double delta);
  // Per stretch: the frames counted, the median and the mean frames a second, and the rate of
  // the slowest twentieth of its frames.
  void Print(std::ostream& out) const;

 private:
  std::vector<std::vector<double>> deltas_ = std::vector<std::vector<double>>(StretchCount());

  static size_t StretchCount();
};

}  // namespace lumivane
