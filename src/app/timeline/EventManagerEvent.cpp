#include "app/timeline/EventManagerEvent.h"

#include "app/timeline/DemoFlags.h"

namespace lumivane {

void EventManagerEvent::Fire() {
  if (fired) return;
  if (RaiseDemoFlag(FlagType)) fired = true;
}

}  // namespace lumivane
