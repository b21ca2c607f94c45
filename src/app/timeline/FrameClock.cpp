#include "app/timeline/FrameClock.h"

#include <sstream>

namespace lumivane {

FrameStart FrameClock::BeginFrame() {
  FrameStart start;
  if (current_ == 0.0) {
    previous_ = source_->Now();
  } else {
    current_ = source_->Now();
    start.delta = static_cast<float>(current_ - previous_);
    start.title = FramesPerSecondTitle(start.delta);
    previous_ = current_;
  }
  totalTime_ += start.delta;
  start.totalTime = totalTime_;
  return start;
}

void FrameClock::FinishFrame() {
  if (current_ == 0.0) current_ = source_->Now();
}

void FrameClock::ContinueOn(TimeSource& source) {
  source_ = &source;
  // Before the first frame has finished there is no previous frame start to move.
  if (current_ != 0.0) previous_ = source_->Now();
}

void FrameClock::Restore(const State& state) {
  current_ = state.current;
  totalTime_ = state.totalTime;
  ContinueOn(*source_);
}

std::string FramesPerSecondTitle(float delta) {
  std::ostringstream title;
  title << "Lumivane" << 1.0 / static_cast<double>(delta);
  return title.str();
}

}  // namespace lumivane
