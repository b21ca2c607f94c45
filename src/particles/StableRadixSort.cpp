#include "particles/StableRadixSort.h"

#include <algorithm>
#include <array>

namespace lumivane::radix_sort_detail {

namespace {

using Buckets = std::array<std::uint32_t, kBucketCount>;

struct Chunks {
  std::uint32_t count;
  int chunkCount;
  std::uint32_t chunkSize;
  std::uint32_t Begin(int chunk) const {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count, std::uint64_t{chunkSize} * static_cast<unsigned>(chunk)));
  }
  std::uint32_t End(int chunk) const { return Begin(chunk + 1); }
};

// The digit counts of every pass, per chunk, from the keys themselves.
void CountKeyDigits(const float* keys, const Chunks& chunks,
                    std::array<std::vector<Buckets>, kPassCount>& counts) {
  for (auto& perChunk : counts) perChunk.assign(chunks.chunkCount, Buckets{});
#pragma omp parallel for num_threads(chunks.chunkCount) \
    schedule(static, 1) if (chunks.chunkCount > 1)
  for (int chunk = 0; chunk < chunks.chunkCount; ++chunk) {
    Buckets& low = counts[0][chunk];
    Buckets& middle = counts[1][chunk];
    Buckets& high = counts[2][chunk];
    const std::uint32_t end = chunks.End(chunk);
    for (std::uint32_t i = chunks.Begin(chunk); i < end; ++i) {
      const std::uint32_t bits = OrderedKeyBits(keys[i]);
      ++low[Digit(bits, 0)];
      ++middle[Digit(bits, 1)];
      ++high[Digit(bits, 2)];
    }
  }
}

// After a step the chunks hold other elements: their counts for the next pass.
void CountRecordDigits(const Record* records, int pass, const Chunks& chunks,
                       std::vector<Buckets>& counts) {
#pragma omp parallel for num_threads(chunks.chunkCount) \
    schedule(static, 1) if (chunks.chunkCount > 1)
  for (int chunk = 0; chunk < chunks.chunkCount; ++chunk) {
    Buckets& perChunk = counts[chunk];
    perChunk.fill(0);
    const std::uint32_t end = chunks.End(chunk);
    for (std::uint32_t i = chunks.Begin(chunk); i < end; ++i)
      ++perChunk[Digit(RecordBits(records[i]), pass)];
  }
}

// A pass moves something unless one digit value holds every key.
bool PassMoves(const std::vector<Buckets>& counts, std::uint32_t count) {
  for (std::uint32_t digit = 0; digit < kBucketCount; ++digit) {
    std::uint64_t total = 0;
    for (const Buckets& perChunk : counts) total += perChunk[digit];
    if (total == count) return false;
    if (total != 0) return true;
  }
  return true;
}

// Where each chunk's first element of each digit goes: digits in order, chunks in order within
// a digit.
void StartOffsets(const std::vector<Buckets>& counts, std::vector<Buckets>& offsets) {
  std::uint32_t next = 0;
  for (std::uint32_t digit = 0; digit < kBucketCount; ++digit)
    for (std::size_t chunk = 0; chunk < counts.size(); ++chunk) {
      offsets[chunk][digit] = next;
      next += counts[chunk][digit];
    }
}

template <typename ReadRecord>
void Scatter(const Chunks& chunks, int pass, std::vector<Buckets>& offsets, Record* to,
             ReadRecord read) {
#pragma omp parallel for num_threads(chunks.chunkCount) \
    schedule(static, 1) if (chunks.chunkCount > 1)
  for (int chunk = 0; chunk < chunks.chunkCount; ++chunk) {
    Buckets& next = offsets[chunk];
    const std::uint32_t end = chunks.End(chunk);
    for (std::uint32_t i = chunks.Begin(chunk); i < end; ++i) {
      const Record record = read(i);
      to[next[Digit(RecordBits(record), pass)]++] = record;
    }
  }
}

}  // namespace

SortedRecords SortRecords(const float* keys, std::uint32_t count, int threads,
                          std::vector<Record>& first, std::vector<Record>& second) {
  Chunks chunks{count, std::max(threads, 1), 0};
  chunks.chunkSize = count / chunks.chunkCount + (count % chunks.chunkCount != 0);
  SortedRecords sorted;
  sorted.chunkCount = chunks.chunkCount;
  sorted.chunkSize = chunks.chunkSize;
  if (count <= 1) {
    sorted.identity = true;
    return sorted;
  }
  // Per calling thread, like the records.
  thread_local std::array<std::vector<Buckets>, kPassCount> callerCounts;
  thread_local std::vector<Buckets> callerOffsets;
  auto& counts = callerCounts;
  auto& offsets = callerOffsets;
  CountKeyDigits(keys, chunks, counts);
  int steps[kPassCount];
  int stepCount = 0;
  for (int pass = 0; pass < kPassCount; ++pass)
    if (PassMoves(counts[pass], count)) steps[stepCount++] = pass;
  if (stepCount == 0) {
    sorted.identity = true;
    return sorted;
  }
  if (first.size() < count) first.resize(count);
  if (stepCount > 1 && second.size() < count) second.resize(count);
  offsets.resize(chunks.chunkCount);

  Record* buffers[2] = {first.data(), second.data()};
  for (int step = 0; step < stepCount; ++step) {
    const int pass = steps[step];
    Record* to = buffers[step % 2];
    const Record* from = buffers[(step + 1) % 2];
    // One chunk's counts stay true under any permutation.
    if (step > 0 && chunks.chunkCount > 1) CountRecordDigits(from, pass, chunks, counts[pass]);
    StartOffsets(counts[pass], offsets);
    if (step == 0)
      Scatter(chunks, pass, offsets, to,
              [keys](std::uint32_t i) { return Record{OrderedKeyBits(keys[i])} << 32 | i; });
    else
      Scatter(chunks, pass, offsets, to, [from](std::uint32_t i) { return from[i]; });
    sorted.records = to;
  }
  return sorted;
}

}  // namespace lumivane::radix_sort_detail
