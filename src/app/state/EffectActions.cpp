/*
 * Collects asked effect actions in one process-wide list; taking them leaves it empty, so each
 * request is handed out once.
 */
#include "app/state/EffectActions.h"

#include <utility>

namespace lumivane {

namespace {

std::vector<EffectAction>& Asked() {
  static std::vector<EffectAction> asked;
  return asked;
}

}  // namespace

void AskFor(EffectAction action) { Asked().push_back(action); }

std::vector<EffectAction> TakeAskedEffectActions() { return std::exchange(Asked(), {}); }

}  // namespace lumivane
