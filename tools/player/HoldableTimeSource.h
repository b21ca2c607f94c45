#pragma once

#include "app/timeline/TimeSource.h"

namespace lumivane {

// The window system's timer, standing still while held: after a pause, or the seconds a seek
// takes, the frames go on where the clock stopped instead of jumping over the time it was held.
class HoldableTimeSource : public TimeSource {
 public:
  double Now() override;
  void Hold();
  void Release();
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  double heldAt_ = 0.0;   // what Now() says while held
  double skipped_ = 0.0;  // the seconds held so far, left out of Now()
};

}  // namespace lumivane
