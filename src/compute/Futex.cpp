#include "compute/Futex.h"

#include <climits>
#include <thread>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lumivane::compute_detail {

void SleepWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
          nullptr, 0);
#else
  if (word.load() == value) std::this_thread::yield();
#endif
}

void Wake([[maybe_unused]] std::atomic<std::uint32_t>& word, [[maybe_unused]] int count) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
          nullptr, 0);
#endif
}

void WakeAll(std::atomic<std::uint32_t>& word) { Wake(word, INT_MAX); }

}  // namespace lumivane::compute_detail
