#include "app/timeline/EventTimeline.h"

namespace lumivane {

void EventTimeline::Update(float totalTime) {
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    const float dueTime = (*event)->time + timeOffset;
    if (lastTime < dueTime && dueTime <= totalTime) (*event)->Fire();
  }
  lastTime = totalTime;
}

}  // namespace lumivane
