#pragma once

// Stable key-value sort of float keys: an LSD radix sort over the keys' bit patterns, so every
// pattern (negative zero, infinities, NaN of either sign) has one fixed place and nothing is
// undefined. Order, smallest first: -NaN, -inf, negative numbers, -0, +0, positive numbers, +inf,
// +NaN. Equal patterns keep their input order.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "compute/HelperTeam.h"
#include "particles/ThreadBudget.h"

namespace lumivane {

// The float's bits as an unsigned number that orders the way the float pattern is sorted.
constexpr std::uint32_t OrderedKeyBits(std::uint32_t floatBits) {
  return (floatBits & 0x80000000u) ? ~floatBits : (floatBits | 0x80000000u);
}

inline std::uint32_t OrderedKeyBits(float key) {
  std::uint32_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return OrderedKeyBits(bits);
}

inline float FloatFromOrderedKeyBits(std::uint32_t orderedBits) {
  const std::uint32_t bits =
      (orderedBits & 0x80000000u) ? (orderedBits & 0x7fffffffu) : ~orderedBits;
  float key;
  std::memcpy(&key, &bits, sizeof key);
  return key;
}

namespace radix_sort_detail {

// Sorts keys[0, count) and moves words[0, count) along with them, on `threads` threads. False
// when the input order stands (every key has the same bits) and nothing was written.
bool SortKeysWithWords(float* keys, std::uint32_t* words, std::uint32_t count, int threads);
// The same, with each key's input position as its word; positions[0, count) is only written
// (the identity when the input order stands).
bool SortKeysWithPositions(float* keys, std::uint32_t* positions, std::uint32_t count, int threads);

// Contiguous slices of [0, count), one per thread.
struct Slices {
  Slices(std::uint32_t count, int threads);
  std::uint32_t Begin(std::uint32_t slice) const;
  std::uint32_t End(std::uint32_t slice) const { return Begin(slice + 1); }
  std::uint32_t count;
  std::uint32_t sliceCount;
  std::uint32_t sliceSize;
};

}  // namespace radix_sort_detail

// Sorts keys[0, count) ascending by OrderedKeyBits, stable, and moves values along with them,
// on `threads` threads (the caller and helpers). Scratch memory is kept per calling thread between
// calls, so sorting the same size every frame allocates nothing after the first call.
template <typename Payload>
void StableSortByFloatKey(float* keys, Payload* values, std::uint32_t count, int threads) {
  using namespace radix_sort_detail;
  static_assert(std::is_trivially_copyable_v<Payload>, "values move by copy");
  if constexpr (std::is_same_v<Payload, std::uint32_t>) {
    SortKeysWithWords(keys, values, count, threads);
  } else {
    // Sorts the input positions, then moves the values. Named through references: a helper's
    // thread_local would be its own, empty instance.
    thread_local std::vector<std::uint32_t> callerPositions;
    thread_local std::vector<Payload> callerValues;
    std::vector<std::uint32_t>& positions = callerPositions;
    std::vector<Payload>& unsorted = callerValues;
    positions.resize(count);
    if (!SortKeysWithPositions(keys, positions.data(), count, threads)) return;
    unsorted.assign(values, values + count);
    const Slices slices(count, threads);
    HelperTeam::Shared().Share(slices.sliceCount, [&](std::uint32_t slice) {
      for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i)
        values[i] = unsorted[positions[i]];
    });
  }
}

// As many threads as pay for the size (ThreadsFor).
template <typename Payload>
void StableSortByFloatKey(float* keys, Payload* values, std::uint32_t count) {
  StableSortByFloatKey(keys, values, count, ThreadsFor(count));
}

// Sorts keys[0, count) as StableSortByFloatKey does and writes to order[i] the input position of
// the key that ends at i: the sorted order of the indices 0..count-1, without reading any.
inline void StableOrderByFloatKey(float* keys, std::uint32_t* order, std::uint32_t count,
                                  int threads) {
  radix_sort_detail::SortKeysWithPositions(keys, order, count, threads);
}

inline void StableOrderByFloatKey(float* keys, std::uint32_t* order, std::uint32_t count) {
  StableOrderByFloatKey(keys, order, count, ThreadsFor(count));
}

}  // namespace lumivane
