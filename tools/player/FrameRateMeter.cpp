#include "player/FrameRateMeter.h"

namespace lumivane {

namespace {
constexpr std::chrono::seconds kWindow(1);
}  // namespace

void FrameRateMeter::CountFrame() {
  const auto now = std::chrono::steady_clock::now();
  frames_.push_back(now);
  // Two frames at least, so that a rate below one frame a second still shows.
  while (frames_.size() > 2 && now - frames_.front() > kWindow) frames_.pop_front();
}

double FrameRateMeter::FramesPerSecond() const {
  if (frames_.size() < 2) return 0.0;
  const double seconds = std::chrono::duration<double>(frames_.back() - frames_.front()).count();
  return seconds > 0.0 ? static_cast<double>(frames_.size() - 1) / seconds : 0.0;
}

}  // namespace lumivane
