#pragma once

#include "app/timeline/Event.h"

namespace lumivane {

// Raises one demo flag, once in the whole run.
class EventManagerEvent : public Event {
 public:
  EventManagerEvent(float time, int flagType) : Event(time), FlagType(flagType) {}
  void Fire() override;

  int FlagType;  // 1 to 6, see DemoFlag
};

}  // namespace lumivane
