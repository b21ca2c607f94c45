#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// A team's pieces of work, each cut into chunks that the members claim one at a time. A piece
// is done when all of its chunks are, whoever ran them: a member that the system has not
// scheduled, or that is still waking up, leaves its part to the members that run, instead of
// holding every other member at a barrier (as an equal share per member would). On a shared
// machine, where some members of 15 always wait for a core, and with OMP_WAIT_POLICY=passive,
// where each wake-up is a system call, that is most of what a step of many short pieces costs.
//
// Each member first claims from its own contiguous share of a piece's chunks, the same share in
// every piece, and only then from the others' shares. So a member works the same rows piece after
// piece, on data its own core's cache still holds, and claims on a cache line of its own; the
// members meet on a shared line once per piece, to count what they did.

namespace lumivane::compute_detail {

class ChunkQueue {
 public:
  // How long a member that has nothing left to claim spins before it sleeps. The piece ends about
  // when the other members' last chunks do, within a chunk's time, and a sleeper here wakes up to
  // hundreds of microseconds after it is woken (and is then late for the next piece), so it spins
  // for a few of its own chunk times; at least long enough to catch the next piece of a sequence,
  // at most short enough to leave the core soon to other threads.
  static constexpr int kSpinChunkTimes = 4;
  static constexpr std::chrono::microseconds kMinSpin{20};
  static constexpr std::chrono::microseconds kMaxSpin{500};

  explicit ChunkQueue(unsigned members);
  ChunkQueue(const ChunkQueue&) = delete;
  ChunkQueue& operator=(const ChunkQueue&) = delete;

  // chunk(i) for the chunks i of the next piece that this member claims, then waits until all
  // `chunks` of them are done; what they wrote is then visible. Every member calls it for every
  // piece, in the same order; `next` is the member's own count of chunks of the pieces before.
  template <typename Chunk>
  void Share(std::uint32_t chunks, std::uint32_t& next, unsigned member, const Chunk& chunk) {
    const std::uint32_t begin = next, end = begin + chunks;
    next = end;
    std::uint32_t ran = 0;
    Clock::duration longest{};
    for (unsigned k = 0; k < memberCount_; ++k) {
      const unsigned owner = (member + k) % memberCount_;
      const std::uint32_t shareEnd = begin + ShareBegin(owner + 1, chunks);
      for (std::uint32_t ticket; (ticket = Claim(owner, begin + ShareBegin(owner, chunks),
                                                 shareEnd)) < shareEnd;
           ++ran) {
        const Clock::time_point start = Clock::now();
        chunk(ticket - begin);
        longest = std::max(longest, Clock::now() - start);
      }
    }
    if (ran != 0) {
      members_[member].longestChunk = longest;
      if (completed_.fetch_add(ran, std::memory_order_acq_rel) + ran == end) WakeSleepers();
    }
    WaitUntilCompleted(end, member);
  }

 private:
  // Where a member's share of a piece's chunks begins, from the piece's first chunk.
  std::uint32_t ShareBegin(unsigned member, std::uint32_t chunks) const {
    return static_cast<std::uint32_t>(std::uint64_t{chunks} * member / memberCount_);
  }
  // The next unclaimed chunk of a share [begin, end), taken; `end` when none is left. A cursor
  // still below `begin` was left there by earlier pieces.
  std::uint32_t Claim(unsigned owner, std::uint32_t begin, std::uint32_t end);
  void WakeSleepers();
  void WaitUntilCompleted(std::uint32_t end, unsigned member);

  using Clock = std::chrono::steady_clock;

  struct alignas(128) Member {
    std::atomic<std::uint32_t> next{0};  // the next chunk of its share; others take from it too
    Clock::duration longestChunk{};      // of the last piece it ran chunks of; its own
  };

  const unsigned memberCount_;
  const std::unique_ptr<Member[]> members_;
  alignas(128) std::atomic<std::uint32_t> completed_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace lumivane::compute_detail
