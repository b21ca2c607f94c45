/*
 * Hands out a function-local state by reference, built on first use.
 */
#include "app/state/FreeLookState.h"

namespace lumivane {

FreeLookState& FreeLook() {
  static FreeLookState state;
  return state;
}

}  // namespace lumivane
