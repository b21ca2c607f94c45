#pragma once

#include <vector>

#include "app/timeline/DemoFlags.h"

namespace lumivane::test {

// The demo flags raised right now, in flag-type order.
inline std::vector<DemoFlag> RaisedDemoFlags() {
  std::vector<DemoFlag> raised;
  for (int type = 1; type <= 6; ++type) {
    if (IsDemoFlagRaised(static_cast<DemoFlag>(type))) raised.push_back(static_cast<DemoFlag>(type));
  }
  return raised;
}

}  // namespace lumivane::test
