#pragma once

#include <chrono>
#include <deque>

namespace lumivane {

// Frames per second over the last second of wall time, steadier than one frame's 1 / delta.
class FrameRateMeter {
 public:
  void CountFrame();
  // 0 until two frames were counted.
  double FramesPerSecond() const;
  // After a pause or a seek: the frames before it say nothing about the rate now.
  void Restart() { frames_.clear(); }

 private:
  std::deque<std::chrono::steady_clock::time_point> frames_;
};

}  // namespace lumivane
