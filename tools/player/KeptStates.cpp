#include "player/KeptStates.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumivane {

void KeptStates::Add(StatePtr state, bool pinned) {
  const double time = KeptTime(*state);
  const bool first = entries_.empty();
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), time,
                                   [](double t, const Entry& entry) { return t < entry.time; });
  entries_.insert(at, Entry{time, std::move(state), pinned || first});
  if (entries_.size() > capacity_) DropOne();
}

void KeptStates::Unpin(const StatePtr& state) {
  for (Entry& entry : entries_)
    if (entry.state == state && &entry != &entries_.front()) entry.pinned = false;
}

bool KeptStates::IsFarFromAll(double time, double spacing) const {
  return std::none_of(entries_.begin(), entries_.end(),
                      [&](const Entry& entry) { return std::fabs(entry.time - time) < spacing; });
}

KeptStates::StatePtr KeptStates::LatestAtOrBefore(double time) const {
  StatePtr latest;
  for (const Entry& entry : entries_)
    if (entry.time <= time) latest = entry.state;
  return latest;
}

void KeptStates::DropOne() {
  auto drop = entries_.end();
  double smallestGap = 0.0;
  for (auto entry = std::next(entries_.begin()); entry != entries_.end(); ++entry) {
    const double gap = entry->time - std::prev(entry)->time;
    if (!entry->pinned && (drop == entries_.end() || gap < smallestGap)) {
      drop = entry;
      smallestGap = gap;
    }
  }
  if (drop != entries_.end()) entries_.erase(drop);
}

}  // namespace lumivane
