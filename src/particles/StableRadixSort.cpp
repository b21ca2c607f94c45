#include "particles/StableRadixSort.h"

#include <algorithm>
#include <array>
#include <numeric>


namespace lumivane {

namespace radix_sort_detail {

namespace {

constexpr int kDigitBits = 11;
constexpr int kPassCount = 3;  // 11 + 11 + 10 bits
constexpr std::uint32_t kBucketCount = 1u << kDigitBits;

constexpr std::uint32_t Digit(std::uint32_t bits, int shift) {
  return (bits >> shift) & (kBucketCount - 1);
}

// What the passes move: the key's ordered bits in the high half, the word in the low half. One
// 8-byte store per element and pass.
using Record = std::uint64_t;

constexpr std::uint32_t RecordBits(Record record) {
  return static_cast<std::uint32_t>(record >> 32);
}
constexpr std::uint32_t RecordWord(Record record) { return static_cast<std::uint32_t>(record); }

using Buckets = std::array<std::uint32_t, kBucketCount>;
using PassCounts = std::array<Buckets, kPassCount>;

// Which bits differ among some keys: set in any of them, and set in every one of them.
struct BitSpread {
  std::uint32_t any = 0;
  std::uint32_t every = ~0u;
  void Add(std::uint32_t bits) {
    any |= bits;
    every &= bits;
  }
  void Add(const BitSpread& other) {
    any |= other.any;
    every &= other.every;
  }
  std::uint32_t Differing() const { return any ^ every; }
};

// Kept per calling thread between sorts.
struct Scratch {
  std::vector<Record> records[2];
  std::vector<PassCounts> runCounts;          // per run
  std::vector<BitSpread> sliceSpreads;        // per slice
  std::vector<Buckets> splitCounts;           // per slice: its keys of each split digit
  Buckets runOfDigit;                         // the run that the keys of a split digit go to
  std::vector<std::uint32_t> runBegin;        // per run, and the end
  std::vector<std::uint32_t> sliceRunOffset;  // per slice and run: where its first record goes
};

Scratch& CallerScratch(std::uint32_t count, int threads) {
  thread_local Scratch scratch;
  for (std::vector<Record>& records : scratch.records)
    if (records.size() < count) records.resize(count);
  scratch.runCounts.resize(threads);
  scratch.sliceSpreads.resize(threads);
  scratch.splitCounts.resize(threads);
  scratch.runBegin.resize(threads + 1);
  scratch.sliceRunOffset.resize(std::size_t(threads) * threads);
  return scratch;
}

// A pass moves something unless one digit value holds every record.
bool PassMoves(const Buckets& counts, std::uint32_t n) {
  return std::find(counts.begin(), counts.end(), n) == counts.end();
}

void CountDigitsOf(std::uint32_t bits, PassCounts& counts) {
  for (int pass = 0; pass < kPassCount; ++pass) ++counts[pass][Digit(bits, pass * kDigitBits)];
}

void CountDigits(const Record* records, std::uint32_t n, PassCounts& counts) {
  for (Buckets& perPass : counts) perPass.fill(0);
  for (std::uint32_t i = 0; i < n; ++i) CountDigitsOf(RecordBits(records[i]), counts);
}

// Sorts the n records in `data` by their key bits, stable, on the calling thread, with `spare`
// (n records) as the other buffer; `counts` holds the digits of every pass and is used up. A pass
// whose digit is the same for every record moves nothing and is left out. Returns the buffer that
// holds the sorted records.
const Record* SortRun(Record* data, Record* spare, std::uint32_t n, PassCounts& counts) {
  bool moved = false;
  for (int pass = 0; pass < kPassCount; ++pass) {
    if (!PassMoves(counts[pass], n)) continue;
    std::uint32_t* next = counts[pass].data();
    std::exclusive_scan(next, next + kBucketCount, next, 0u);
    const int shift = 32 + pass * kDigitBits;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Record record = data[i];
      spare[next[(record >> shift) & (kBucketCount - 1)]++] = record;
    }
    std::swap(data, spare);
    moved = true;
  }
  return moved ? data : nullptr;
}

void Unpack(const Record* records, std::uint32_t n, float* keys, std::uint32_t* words) {
  for (std::uint32_t i = 0; i < n; ++i) {
    keys[i] = FloatFromOrderedKeyBits(RecordBits(records[i]));
    words[i] = RecordWord(records[i]);
  }
}

bool SortOnCaller(float* keys, std::uint32_t* words, std::uint32_t count, Scratch& scratch) {
  Record* records = scratch.records[0].data();
  PassCounts& counts = scratch.runCounts[0];
  for (Buckets& perPass : counts) perPass.fill(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t bits = OrderedKeyBits(keys[i]);
    records[i] = Record{bits} << 32 | words[i];
    CountDigitsOf(bits, counts);
  }
  const Record* sorted = SortRun(records, scratch.records[1].data(), count, counts);
  if (!sorted) return false;
  Unpack(sorted, count, keys, words);
  return true;
}

// The lowest bit of the digit that splits the keys into runs: the highest bits in which they
// differ, so that the runs' sizes follow the keys' spread whatever their range. Negative when
// every key has the same bits.
int SplitShift(const BitSpread& spread) {
  if (spread.Differing() == 0) return -1;
  const int highest = 31 - __builtin_clz(spread.Differing());
  return std::max(highest + 1 - kDigitBits, 0);
}

// Contiguous ranges of split digits, one per run, of about count / runs keys each (a single
// digit that holds more keys makes its run larger), and where each slice's keys of each run go:
// after those of the slices before it, which keeps the split stable.
void LayOutRuns(std::uint32_t count, std::uint32_t runs, Scratch& scratch) {
  const std::vector<Buckets>& splitCounts = scratch.splitCounts;
  std::uint32_t run = 0, before = 0;
  scratch.runBegin[0] = 0;
  for (std::uint32_t digit = 0; digit < kBucketCount; ++digit) {
    while (run + 1 < runs && before >= std::uint64_t{run + 1} * count / runs)
      scratch.runBegin[++run] = before;
    scratch.runOfDigit[digit] = run;
    for (const Buckets& perSlice : splitCounts) before += perSlice[digit];
  }
  while (run < runs) scratch.runBegin[++run] = count;

  std::uint32_t* offset = scratch.sliceRunOffset.data();
  std::fill(offset, offset + std::size_t{runs} * runs, 0u);
  for (std::uint32_t slice = 0; slice < runs; ++slice)
    for (std::uint32_t digit = 0; digit < kBucketCount; ++digit)
      offset[slice * runs + scratch.runOfDigit[digit]] += splitCounts[slice][digit];
  for (run = 0; run < runs; ++run) {
    std::uint32_t next = scratch.runBegin[run];
    for (std::uint32_t slice = 0; slice < runs; ++slice) {
      const std::uint32_t keysOfSlice = offset[slice * runs + run];
      offset[slice * runs + run] = next;
      next += keysOfSlice;
    }
  }
}

// Splits the keys by their highest differing bits into one run per thread, stable, then each
// thread sorts a run on its own: the threads never write near each other's records, which a
// pass shared by slices would do at every digit's boundaries.
bool SortOnTeam(float* keys, std::uint32_t* words, std::uint32_t count, std::uint32_t threads,
                Scratch& scratch) {
  HelperTeam& team = HelperTeam::Shared();
  const Slices slices(count, static_cast<int>(threads));
  Record* unsplit = scratch.records[0].data();
  Record* split = scratch.records[1].data();
  std::vector<BitSpread>& spreads = scratch.sliceSpreads;
  team.Share(threads, [&](std::uint32_t slice) {
    BitSpread spread;
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i) {
      const std::uint32_t bits = OrderedKeyBits(keys[i]);
      unsplit[i] = Record{bits} << 32 | words[i];
      spread.Add(bits);
    }
    spreads[slice] = spread;
  });
  BitSpread spread;
  for (const BitSpread& perSlice : spreads) spread.Add(perSlice);
  const int splitShift = SplitShift(spread);
  if (splitShift < 0) return false;
  team.Share(threads, [&](std::uint32_t slice) {
    Buckets& counts = scratch.splitCounts[slice];
    counts.fill(0);
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i)
      ++counts[Digit(RecordBits(unsplit[i]), splitShift)];
  });
  LayOutRuns(count, threads, scratch);
  team.Share(threads, [&](std::uint32_t slice) {
    // A copy of the slice's offsets: the slices' offsets share cache lines.
    std::vector<std::uint32_t> next(&scratch.sliceRunOffset[slice * threads],
                                    &scratch.sliceRunOffset[(slice + 1) * threads]);
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i)
      split[next[scratch.runOfDigit[Digit(RecordBits(unsplit[i]), splitShift)]]++] = unsplit[i];
  });
  team.Share(threads, [&](std::uint32_t run) {
    const std::uint32_t begin = scratch.runBegin[run], n = scratch.runBegin[run + 1] - begin;
    PassCounts& counts = scratch.runCounts[run];
    CountDigits(split + begin, n, counts);
    const Record* sorted = SortRun(split + begin, unsplit + begin, n, counts);
    Unpack(sorted ? sorted : split + begin, n, keys + begin, words + begin);
  });
  return true;
}

}  // namespace

Slices::Slices(std::uint32_t count, int threads)
    : count(count), sliceCount(static_cast<std::uint32_t>(std::max(threads, 1))) {
  sliceSize = count / sliceCount + (count % sliceCount != 0);
}

std::uint32_t Slices::Begin(std::uint32_t slice) const {
  const std::uint64_t begin = std::uint64_t{sliceSize} * slice;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, begin));
}

bool SortKeysWithWords(float* keys, std::uint32_t* words, std::uint32_t count, int threads) {
  // At least one key per thread.
  const auto team =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(threads, 1, count / 2 + 1));
  Scratch& scratch = CallerScratch(count, static_cast<int>(team));
  if (team == 1) return SortOnCaller(keys, words, count, scratch);
  return SortOnTeam(keys, words, count, team, scratch);
}

}  // namespace radix_sort_detail

}  // namespace lumivane
