#pragma once

#include <optional>
#include <string>

#include "app/timeline/TimeSource.h"

namespace lumivane {

// What the start of a frame produces for the renderer and the window.
struct FrameStart {
  float delta = 0.0f;                // duration of the last frame, seconds
  float totalTime = 0.0f;            // T: the sum of all deltas, seconds
  std::optional<std::string> title;  // the new window title; none on the first frame
};

// Measures the demo's time axis: each frame's delta spans two consecutive frame starts, except
// that the second frame's delta spans the first frame's start to the second frame's start.
class FrameClock {
 public:
  explicit FrameClock(TimeSource& source) : source_(&source) {}

  // First step of every frame.
  FrameStart BeginFrame();
  // Last step of every frame: stamps the end of the first frame.
  void FinishFrame();

  void SetTimeSource(TimeSource& source) { source_ = &source; }
  TimeSource& Source() const { return *source_; }

  // Continues on `source` from now: the next frame's delta is the time from here to its start,
  // whatever the previous source read (after a seek, or on another clock).
  void ContinueOn(TimeSource& source);

  // Everything the next frames depend on, for a demo that goes back to an earlier moment.
  struct State {
    double current = 0.0;  // 0: before the first frame finished
    float totalTime = 0.0f;
  };
  State Kept() const { return {current_, totalTime_}; }
  // Back at a kept moment, continuing on the current source from now.
  void Restore(const State& state);

 private:
  TimeSource* source_;
  double previous_ = 0.0;  // timestamp of the previous frame start
  double current_ = 0.0;   // timestamp of this frame start; 0 until a frame has finished
  float totalTime_ = 0.0f;
};

// "Lumivane" followed by the frame rate 1 / delta as a stream prints a double ("Lumivane60").
std::string FramesPerSecondTitle(float delta);

}  // namespace lumivane
