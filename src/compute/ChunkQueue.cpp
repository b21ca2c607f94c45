#include "compute/ChunkQueue.h"

#include <emmintrin.h>  // _mm_pause, SSE2

#include <climits>
#include <thread>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lumivane::compute_detail {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a futex is one word");

// Sleeps while the word holds value; may return early.
void SleepWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
          nullptr, 0);
#else
  if (word.load() == value) std::this_thread::yield();
#endif
}

void WakeAll([[maybe_unused]] std::atomic<std::uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX,
          nullptr, nullptr, 0);
#endif
}

}  // namespace

void ChunkQueue::WakeSleepers() {
  // Orders against a sleeper's announcement (both sequentially consistent): either the waker sees
  // it, or the sleeper sees the completed count before it sleeps.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) WakeAll(completed_);
}

void ChunkQueue::WaitUntilCompleted(std::uint32_t end) {
  const auto deadline = std::chrono::steady_clock::now() + kSpin;
  for (unsigned spins = 1; completed_.load(std::memory_order_acquire) < end; ++spins) {
    _mm_pause();
    if (spins % 32 != 0 || std::chrono::steady_clock::now() < deadline) continue;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    for (std::uint32_t seen; (seen = completed_.load(std::memory_order_seq_cst)) < end;)
      SleepWhileEqual(completed_, seen);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    break;
  }
  std::atomic_thread_fence(std::memory_order_acquire);
}

}  // namespace lumivane::compute_detail
