#pragma once

#include <atomic>
#include <cstdint>

// Sleeping on a 32-bit atomic word until another thread changes it and wakes the sleepers.

namespace lumivane::compute_detail {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a futex is one word");

// Sleeps while the word holds value; may return early.
void SleepWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t value);

// Wakes up to `count` threads sleeping on the word.
void Wake(std::atomic<std::uint32_t>& word, int count);
void WakeAll(std::atomic<std::uint32_t>& word);

}  // namespace lumivane::compute_detail
