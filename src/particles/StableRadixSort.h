#pragma once

// Stable key-value sort of float keys: an LSD radix sort over the keys' bit patterns, so every
// pattern (negative zero, infinities, NaN of either sign) has one fixed place and nothing is
// undefined. Order, smallest first: -NaN, -inf, negative numbers, -0, +0, positive numbers, +inf,
// +NaN. Equal patterns keep their input order.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

constexpr int kDigitBits = 11;
constexpr int kPassCount = 3;  // 11 + 11 + 10 bits
constexpr std::uint32_t kBucketCount = 1u << kDigitBits;

constexpr std::uint32_t Digit(std::uint32_t bits, int pass) {
  return (bits >> (pass * kDigitBits)) & (kBucketCount - 1);
}

// What the passes move: the key's ordered bits in the high half, the element's input position
// in the low half. One 8-byte store per element and pass, whatever the payload.
using Record = std::uint64_t;

constexpr std::uint32_t RecordBits(Record record) {
  return static_cast<std::uint32_t>(record >> 32);
}
constexpr std::uint32_t RecordPosition(Record record) { return static_cast<std::uint32_t>(record); }

// Element i of the result is the input element RecordPosition(records[i]) with the key
// FloatFromOrderedKeyBits(RecordBits(records[i])).
struct SortedRecords {
  bool identity = false;  // every key has the same bits: the input order stands
  const Record* records = nullptr;
  int chunkCount = 1;  // contiguous slices of the result, one per thread
  std::uint32_t chunkSize = 0;
};

// Sorts the keys' records, stable, on `threads` threads through the two scratch vectors. A
// pass whose digit is the same for every key moves nothing and is left out. The input is cut
// into contiguous chunks, one per thread; chunk c's elements land after those of every chunk
// before it with the same digit, which keeps the parallel scatter stable.
SortedRecords SortRecords(const float* keys, std::uint32_t count, int threads,
                          std::vector<Record>& first, std::vector<Record>& second);

}  // namespace radix_sort_detail

// Sorts keys[0, count) ascending by OrderedKeyBits, stable, and moves values along with them,
// on `threads` threads. Scratch memory is kept per calling thread between calls, so sorting the
// same size every frame allocates nothing after the first call.
template <typename Payload>
void StableSortByFloatKey(float* keys, Payload* values, std::uint32_t count, int threads) {
  using namespace radix_sort_detail;
  // Named through references: inside the parallel loops a thread_local name would mean the
  // worker thread's own, empty instance.
  thread_local std::vector<Record> callerRecords[2];
  thread_local std::vector<Payload> callerValues;
  std::vector<Record>* records = callerRecords;
  std::vector<Payload>& unsorted = callerValues;

  const SortedRecords sorted = SortRecords(keys, count, threads, records[0], records[1]);
  if (sorted.identity) return;
  if (unsorted.size() < count) unsorted.resize(count);
  std::memcpy(unsorted.data(), values, std::size_t{count} * sizeof(Payload));
  const Record* order = sorted.records;
  const std::uint32_t chunkSize = sorted.chunkSize;
#pragma omp parallel for num_threads(sorted.chunkCount) \
    schedule(static, 1) if (sorted.chunkCount > 1)
  for (int chunk = 0; chunk < sorted.chunkCount; ++chunk) {
    const std::uint32_t begin = std::min<std::uint64_t>(count, std::uint64_t{chunkSize} * chunk);
    const std::uint32_t end =
        std::min<std::uint64_t>(count, std::uint64_t{chunkSize} * (chunk + 1));
    for (std::uint32_t i = begin; i < end; ++i) {
      keys[i] = FloatFromOrderedKeyBits(RecordBits(order[i]));
      values[i] = unsorted[RecordPosition(order[i])];
    }
  }
}

// As many threads as pay for the size (ThreadsFor).
template <typename Payload>
void StableSortByFloatKey(float* keys, Payload* values, std::uint32_t count) {
  StableSortByFloatKey(keys, values, count, ThreadsFor(count));
}

}  // namespace lumivane
