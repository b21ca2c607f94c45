#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A team's pieces of work, each cut into chunks that the members claim one at a time. A piece
// is done when all of its chunks are, whoever ran them: a member that the system has not
// scheduled, or that is still waking up, leaves its part to the members that run, instead of
// holding every other member at a barrier (as an equal share per member would). On a shared
// machine, where some members of 15 always wait for a core, and with OMP_WAIT_POLICY=passive,
// where each wake-up is a system call, that is most of what a step of many short pieces costs.

namespace lumivane::compute_detail {

class ChunkQueue {
 public:
  // How long a member that has nothing left to claim spins before it sleeps: long enough to
  // catch the next piece of a sequence, short enough to leave the core soon to other threads.
  static constexpr std::chrono::microseconds kSpin{20};

  ChunkQueue() = default;
  ChunkQueue(const ChunkQueue&) = delete;
  ChunkQueue& operator=(const ChunkQueue&) = delete;

  // chunk(i) for the chunks i of the next piece that this member claims, then waits until all
  // `chunks` of them are done; what they wrote is then visible. Every member calls it for every
  // piece, in the same order; `next` is the member's own count of chunks of the pieces before.
  template <typename Chunk>
  void Share(std::uint32_t chunks, std::uint32_t& next, const Chunk& chunk) {
    const std::uint32_t begin = next, end = begin + chunks;
    next = end;
    for (std::uint32_t ticket = claimed_.load(std::memory_order_relaxed); ticket < end;) {
      if (!claimed_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) continue;
      chunk(ticket - begin);
      if (completed_.fetch_add(1, std::memory_order_acq_rel) + 1 == end) WakeSleepers();
      ticket = claimed_.load(std::memory_order_relaxed);
    }
    WaitUntilCompleted(end);
  }

 private:
  void WakeSleepers();
  void WaitUntilCompleted(std::uint32_t end);

  std::atomic<std::uint32_t> claimed_{0};
  std::atomic<std::uint32_t> completed_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace lumivane::compute_detail
