/*
 * Hands out one process-wide state by reference, built on the first call.
 */
#include "app/state/DemoState.h"

namespace lumivane {

DemoState& TheDemoState() {
  static DemoState state;
  return state;
}

FreeLookState& FreeLook() { return TheDemoState().freeLook; }

}  // namespace lumivane
