#include "compute/ChunkQueue.h"

#include <emmintrin.h>  // _mm_pause, SSE2

#include <algorithm>

#include "compute/Futex.h"

namespace lumivane::compute_detail {

ChunkQueue::ChunkQueue(unsigned members)
    : memberCount_(std::max(members, 1u)), members_(new Member[memberCount_]) {}

std::uint32_t ChunkQueue::Claim(unsigned owner, std::uint32_t begin, std::uint32_t end) {
  std::atomic<std::uint32_t>& cursor = members_[owner].next;
  for (std::uint32_t seen = cursor.load(std::memory_order_relaxed);;) {
    const std::uint32_t ticket = std::max(seen, begin);
    if (ticket >= end) return end;
    if (cursor.compare_exchange_weak(seen, ticket + 1, std::memory_order_relaxed)) return ticket;
  }
}

void ChunkQueue::WakeSleepers() {
  // Orders against a sleeper's announcement (both sequentially consistent): either the waker sees
  // it, or the sleeper sees the completed count before it sleeps.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) WakeAll(completed_);
}

void ChunkQueue::WaitUntilCompleted(std::uint32_t end, unsigned member) {
  const Clock::duration spin = std::clamp<Clock::duration>(
      kSpinChunkTimes * members_[member].longestChunk, kMinSpin, kMaxSpin);
  const Clock::time_point deadline = Clock::now() + spin;
  for (unsigned spins = 1; completed_.load(std::memory_order_acquire) < end; ++spins) {
    _mm_pause();
    if (spins % 32 != 0 || Clock::now() < deadline) continue;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    for (std::uint32_t seen; (seen = completed_.load(std::memory_order_seq_cst)) < end;)
      SleepWhileEqual(completed_, seen);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    break;
  }
  std::atomic_thread_fence(std::memory_order_acquire);
}

}  // namespace lumivane::compute_detail
