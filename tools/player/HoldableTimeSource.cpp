#include "player/HoldableTimeSource.h"

#include <GLFW/glfw3.h>

namespace lumivane {

double HoldableTimeSource::Now() { return held_ ? heldAt_ : glfwGetTime() - skipped_; }

void HoldableTimeSource::Hold() {
  if (held_) return;
  heldAt_ = Now();
  held_ = true;
}

void HoldableTimeSource::Release() {
  if (!held_) return;
  skipped_ = glfwGetTime() - heldAt_;
  held_ = false;
}

}  // namespace lumivane
