#pragma once

#include <vector>

#include "app/timeline/Event.h"

namespace lumivane {

// The demo's script: fires each event in the first evaluation whose time reaches it.
class EventTimeline {
 public:
  // Fires, from the last event to the first, every event due in (lastTime, totalTime].
  void Update(float totalTime);

  std::vector<Event*> events;  // not owned
  float timeOffset = 0.0f;     // added to every event time
  float lastTime = -1.0f;      // totalTime of the previous evaluation
};

}  // namespace lumivane
