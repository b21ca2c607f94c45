#pragma once

#include "core/Math.h"

namespace lumivane {

// The free-look camera the keys and the mouse steer. The direction is not kept at unit length;
// the turn axis never changes.
struct FreeLookState {
  Vec3 eye{0, 0, 15};
  Vec3 direction{0, 0, -1};
  Vec3 turnAxis{0, 1, 0};
};

// The demo state's free look (set once at start, never reset).
FreeLookState& FreeLook();

}  // namespace lumivane
