#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace lumivane {

// States kept by their T, so that a seek back restarts near its target. At most `capacity` are
// kept: when one more comes, the unpinned state whose neighbours lie closest together goes, which
// leaves the rest spread over what was played. The first state kept (the start), the latest one
// (where the demo last was) and pinned ones stay.
template <typename State>
class KeptStates {
 public:
  using StatePtr = std::shared_ptr<const State>;

  explicit KeptStates(std::size_t capacity) : capacity_(capacity) {}

  void Add(double time, StatePtr state, bool pinned = false) {
    const bool first = entries_.empty();
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), time,
                                     [](double t, const Entry& entry) { return t < entry.time; });
    entries_.insert(at, Entry{time, std::move(state), pinned || first});
    if (entries_.size() > capacity_) DropOne();
  }

  // A pinned state goes back to the ordinary ones (it may go when room is needed); the first
  // state stays pinned.
  void Unpin(const StatePtr& state) {
    for (auto entry = std::next(entries_.begin()); entry < entries_.end(); ++entry)
      if (entry->state == state) entry->pinned = false;
  }

  // The states kept after `time` go, but for pinned ones: they belong to another course once the
  // demo changed at `time`.
  void DropAfter(double time) {
    entries_.erase(std::remove_if(std::next(entries_.begin()), entries_.end(),
                                  [&](const Entry& entry) { return entry.time > time && !entry.pinned; }),
                   entries_.end());
  }

  // No kept state lies within `spacing` seconds of `time`.
  bool IsFarFromAll(double time, double spacing) const {
    return std::none_of(entries_.begin(), entries_.end(),
                        [&](const Entry& entry) { return std::fabs(entry.time - time) < spacing; });
  }

  // The latest state at or before `time`; null when there is none.
  StatePtr LatestAtOrBefore(double time) const {
    StatePtr latest;
    for (const Entry& entry : entries_)
      if (entry.time <= time) latest = entry.state;
    return latest;
  }

  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    double time;
    StatePtr state;
    bool pinned;
  };

  void DropOne() {
    if (entries_.size() < 3) return;
    auto drop = entries_.end();
    double smallestGap = 0.0;
    for (auto entry = std::next(entries_.begin()); std::next(entry) != entries_.end(); ++entry) {
      const double gap = std::next(entry)->time - std::prev(entry)->time;
      if (!entry->pinned && (drop == entries_.end() || gap < smallestGap)) {
        drop = entry;
        smallestGap = gap;
      }
    }
    if (drop != entries_.end()) entries_.erase(drop);
  }

  std::size_t capacity_;
  std::vector<Entry> entries_;  // by time
};

}  // namespace lumivane
