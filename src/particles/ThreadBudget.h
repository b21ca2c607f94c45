#pragma once

#include <cstdint>

namespace lumivane {

// How many threads (OpenMP's, or the sort's helper team) a pass over `count` elements should
// use: one per 64k elements, at least one, at most the process's limit (TeamSize). A frame's
// 50 000 particles therefore stay on the calling thread, where a team's wake-up would cost more
// than the pass.
int ThreadsFor(std::uint64_t count);

// For its lifetime, the parallel regions this thread starts (Thrust's OpenMP back-end among
// them) use ThreadsFor(count) threads; the previous setting comes back afterwards.
class ScopedThreadBudget {
 public:
  explicit ScopedThreadBudget(std::uint64_t count);
  ~ScopedThreadBudget();
  ScopedThreadBudget(const ScopedThreadBudget&) = delete;
  ScopedThreadBudget& operator=(const ScopedThreadBudget&) = delete;

 private:
  int previous_;
};

}  // namespace lumivane
