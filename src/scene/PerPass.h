#pragma once

#include <vector>

namespace lumivane {

// The pass index's entry of a per-pass table; null when the table has none for it.
template <typename T>
const T* PerPass(const std::vector<T>& perPass, int passIndex) {
  return passIndex >= 0 && passIndex < static_cast<int>(perPass.size()) ? &perPass[passIndex]
                                                                         : nullptr;
}

}  // namespace lumivane
