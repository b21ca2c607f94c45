#pragma once

#include <optional>

namespace lumivane {

// Where the timeline bar lies in the 800 x 800 window, so that a click's x names a T.
struct TimelineGeometry {
  static constexpr float kLeft = 20, kRight = 780, kTop = 748, kBottom = 772;
  static constexpr double kLength = 140;  // seconds, the whole demo
  static float XAt(double time) { return kLeft + static_cast<float>(time / kLength) * (kRight - kLeft); }
  static double TimeAt(float x);
};

// What the bar was asked for in one overlay frame.
struct TimelineRequests {
  std::optional<double> scrubTo;  // the cursor's T while the bar is pressed
  bool scrubEnded = false;        // the press on the bar was released
  std::optional<double> loopStartTo, loopEndTo;  // a loop end dragged there
};

// The whole demo along the bottom of the window: its stretches coloured and named, the sound and
// effect events as ticks (named on hover), the T cursor and the loop's span. Pressing and
// dragging scrubs; the loop's ends can be dragged on their own.
class TimelineBar {
 public:
  TimelineRequests Draw(double time, std::optional<double> loopStart, std::optional<double> loopEnd);

 private:
  enum class Grip { kNone, kCursor, kLoopStart, kLoopEnd };
  Grip held_ = Grip::kNone;
};

}  // namespace lumivane
