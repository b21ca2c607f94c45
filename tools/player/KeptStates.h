#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/seek/DemoSeek.h"

namespace lumivane {

// The demo's states kept while it plays, by their T, so that a seek back restarts near its
// target. At most `capacity` are kept: when one more comes, the unpinned state closest to its
// predecessor goes, which leaves the rest spread over what was played. The first state kept (the
// start) and pinned ones stay.
class KeptStates {
 public:
  using StatePtr = std::shared_ptr<const KeptDemoState>;

  explicit KeptStates(size_t capacity) : capacity_(capacity) {}

  void Add(StatePtr state, bool pinned = false);
  // A pinned state goes back to the ordinary ones (it may go when room is needed).
  void Unpin(const StatePtr& state);
  // No kept state lies within `spacing` seconds of `time`.
  bool IsFarFromAll(double time, double spacing) const;
  // The latest state at or before `time`; null when there is none.
  StatePtr LatestAtOrBefore(double time) const;
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    double time;
    StatePtr state;
    bool pinned;
  };
  void DropOne();

  size_t capacity_;
  std::vector<Entry> entries_;  // by time
};

}  // namespace lumivane
