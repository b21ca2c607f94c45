#include "particles/StableRadixSort.h"

#include <algorithm>
#include <array>
#include <numeric>


namespace lumivane {

namespace radix_sort_detail {

namespace {

// Digits of up to 11 bits; a sort of many keys may take two digits of up to 13 bits instead of
// three, since its 8192 buckets cost little beside the keys.
constexpr int kNarrowDigitBits = 11;
constexpr int kWideDigitBits = 13;
constexpr std::uint32_t kWideDigitMinCount = 32768;
constexpr int kMaxPassCount = 3;  // 32 bits in digits of 11 bits or fewer

// What the passes move: the key's ordered bits in the high half, the word in the low half. One
// 8-byte store per element and pass.
using Record = std::uint64_t;

constexpr std::uint32_t RecordBits(Record record) {
  return static_cast<std::uint32_t>(record >> 32);
}
constexpr std::uint32_t RecordWord(Record record) { return static_cast<std::uint32_t>(record); }

using Buckets = std::array<std::uint32_t, 1u << kWideDigitBits>;
using PassCounts = std::array<Buckets, kMaxPassCount>;
// The split of the keys among threads by their highest differing bits, in narrow digits.
using SplitBuckets = std::array<std::uint32_t, 1u << kNarrowDigitBits>;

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

// The digits the passes sort by: `passes` digits of `width` bits, the first from bit `lowest`,
// together covering every bit in which the keys differ. Bits that no key differs in order
// nothing, so no pass is spent on them.
struct DigitLayout {
  int lowest;
  int width;
  int passes;
  int Shift(int pass) const { return lowest + pass * width; }
  std::uint32_t Mask() const { return (1u << width) - 1; }
};

// For keys that differ somewhere: as few passes as digits of the allowed width need, the bits
// shared out evenly so that each digit has as few buckets as it can.
DigitLayout LayoutFor(const BitSpread& spread, std::uint32_t count) {
  const std::uint32_t differing = spread.Differing();
  const int lowest = __builtin_ctz(differing);
  const int span = 32 - __builtin_clz(differing) - lowest;
  const int widest = count >= kWideDigitMinCount ? kWideDigitBits : kNarrowDigitBits;
  const int passes = (span + widest - 1) / widest;
  return {lowest, (span + passes - 1) / passes, passes};
}

// Kept per calling thread between sorts.
struct Scratch {
  std::vector<Record> records[2];
  std::vector<PassCounts> runCounts;          // per run
  std::vector<BitSpread> sliceSpreads;        // per slice
  std::vector<SplitBuckets> splitCounts;      // per slice: its keys of each split digit
  SplitBuckets runOfDigit;                    // the run that the keys of a split digit go to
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

// Where the records of a sort come from: the caller's keys with their words, or with their
// positions.
struct KeysAndWords {
  const float* keys;
  const std::uint32_t* words;
  Record operator()(std::uint32_t i) const {
    return Record{OrderedKeyBits(keys[i])} << 32 | words[i];
  }
};
struct KeysAndPositions {
  const float* keys;
  Record operator()(std::uint32_t i) const { return Record{OrderedKeyBits(keys[i])} << 32 | i; }
};

BitSpread SpreadOf(const Record* records, std::uint32_t n) {
  BitSpread spread;
  for (std::uint32_t i = 0; i < n; ++i) spread.Add(RecordBits(records[i]));
  return spread;
}

// The buckets of every pass, each turned into where its first record goes.
template <int Passes>
void CountStarts(const Record* records, std::uint32_t n, const DigitLayout& layout,
                 PassCounts& counts) {
  // Locals: the counters' stores could otherwise alias the layout and the loop reload it.
  const std::uint32_t mask = layout.Mask(), buckets = mask + 1;
  int shifts[Passes];
  for (int pass = 0; pass < Passes; ++pass) {
    shifts[pass] = 32 + layout.Shift(pass);
    std::fill(counts[pass].begin(), counts[pass].begin() + buckets, 0u);
  }
  for (std::uint32_t i = 0; i < n; ++i)
    for (int pass = 0; pass < Passes; ++pass) ++counts[pass][(records[i] >> shifts[pass]) & mask];
  for (int pass = 0; pass < Passes; ++pass) {
    std::uint32_t* next = counts[pass].data();
    std::exclusive_scan(next, next + buckets, next, 0u);
  }
}

void Unpack(const Record* records, std::uint32_t n, float* keys, std::uint32_t* words) {
  for (std::uint32_t i = 0; i < n; ++i) {
    keys[i] = FloatFromOrderedKeyBits(RecordBits(records[i]));
    words[i] = RecordWord(records[i]);
  }
}

// Sorts the n records in `data`, whose key bits spread as `spread` says, by those bits, stable,
// on the calling thread, with `spare` (n records) as the other buffer, and writes them into keys
// and words.
void SortRun(Record* data, Record* spare, std::uint32_t n, const BitSpread& spread,
             PassCounts& counts, float* keys, std::uint32_t* words) {
  if (spread.Differing() != 0) {
    const DigitLayout layout = LayoutFor(spread, n);
    switch (layout.passes) {
      case 1: CountStarts<1>(data, n, layout, counts); break;
      case 2: CountStarts<2>(data, n, layout, counts); break;
      default: CountStarts<3>(data, n, layout, counts); break;
    }
    const std::uint32_t mask = layout.Mask();
    for (int pass = 0; pass < layout.passes; ++pass) {
      const int shift = 32 + layout.Shift(pass);
      std::uint32_t* next = counts[pass].data();
      for (std::uint32_t i = 0; i < n; ++i) {
        const Record record = data[i];
        spare[next[(record >> shift) & mask]++] = record;
      }
      std::swap(data, spare);
    }
  }
  Unpack(data, n, keys, words);
}

template <typename Source>
bool SortOnCaller(const Source& source, float* keys, std::uint32_t* words, std::uint32_t count,
                  Scratch& scratch) {
  Record* records = scratch.records[0].data();
  BitSpread spread;
  for (std::uint32_t i = 0; i < count; ++i) {
    records[i] = source(i);
    spread.Add(RecordBits(records[i]));
  }
  if (spread.Differing() == 0) return false;
  SortRun(records, scratch.records[1].data(), count, spread, scratch.runCounts[0], keys, words);
  return true;
}

// The lowest bit of the digit that splits the keys into runs: the highest bits in which they
// differ, so that the runs' sizes follow the keys' spread whatever their range. Negative when
// every key has the same bits.
int SplitShift(const BitSpread& spread) {
  if (spread.Differing() == 0) return -1;
  const int highest = 31 - __builtin_clz(spread.Differing());
  return std::max(highest + 1 - kNarrowDigitBits, 0);
}

constexpr std::uint32_t SplitDigit(std::uint32_t bits, int shift) {
  return (bits >> shift) & ((1u << kNarrowDigitBits) - 1);
}

// Contiguous ranges of split digits, one per run, of about count / runs keys each (a single
// digit that holds more keys makes its run larger), and where each slice's keys of each run go:
// after those of the slices before it, which keeps the split stable.
void LayOutRuns(std::uint32_t count, std::uint32_t runs, Scratch& scratch) {
  const std::vector<SplitBuckets>& splitCounts = scratch.splitCounts;
  std::uint32_t run = 0, before = 0;
  scratch.runBegin[0] = 0;
  for (std::uint32_t digit = 0; digit < scratch.runOfDigit.size(); ++digit) {
    while (run + 1 < runs && before >= std::uint64_t{run + 1} * count / runs)
      scratch.runBegin[++run] = before;
    scratch.runOfDigit[digit] = run;
    for (const SplitBuckets& perSlice : splitCounts) before += perSlice[digit];
  }
  while (run < runs) scratch.runBegin[++run] = count;

  std::uint32_t* offset = scratch.sliceRunOffset.data();
  std::fill(offset, offset + std::size_t{runs} * runs, 0u);
  for (std::uint32_t slice = 0; slice < runs; ++slice)
    for (std::uint32_t digit = 0; digit < scratch.runOfDigit.size(); ++digit)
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
template <typename Source>
bool SortOnTeam(const Source& source, float* keys, std::uint32_t* words, std::uint32_t count,
                std::uint32_t threads, Scratch& scratch) {
  HelperTeam& team = HelperTeam::Shared();
  const Slices slices(count, static_cast<int>(threads));
  Record* unsplit = scratch.records[0].data();
  Record* split = scratch.records[1].data();
  std::vector<BitSpread>& spreads = scratch.sliceSpreads;
  team.Share(threads, [&](std::uint32_t slice) {
    BitSpread spread;
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i) {
      unsplit[i] = source(i);
      spread.Add(RecordBits(unsplit[i]));
    }
    spreads[slice] = spread;
  });
  BitSpread spread;
  for (const BitSpread& perSlice : spreads) spread.Add(perSlice);
  const int splitShift = SplitShift(spread);
  if (splitShift < 0) return false;
  team.Share(threads, [&](std::uint32_t slice) {
    SplitBuckets& counts = scratch.splitCounts[slice];
    counts.fill(0);
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i)
      ++counts[SplitDigit(RecordBits(unsplit[i]), splitShift)];
  });
  LayOutRuns(count, threads, scratch);
  team.Share(threads, [&](std::uint32_t slice) {
    // A copy of the slice's offsets: the slices' offsets share cache lines.
    std::vector<std::uint32_t> next(&scratch.sliceRunOffset[slice * threads],
                                    &scratch.sliceRunOffset[(slice + 1) * threads]);
    for (std::uint32_t i = slices.Begin(slice); i < slices.End(slice); ++i)
      split[next[scratch.runOfDigit[SplitDigit(RecordBits(unsplit[i]), splitShift)]]++] =
          unsplit[i];
  });
  team.Share(threads, [&](std::uint32_t run) {
    const std::uint32_t begin = scratch.runBegin[run], n = scratch.runBegin[run + 1] - begin;
    SortRun(split + begin, unsplit + begin, n, SpreadOf(split + begin, n), scratch.runCounts[run],
            keys + begin, words + begin);
  });
  return true;
}

template <typename Source>
bool SortKeys(const Source& source, float* keys, std::uint32_t* words, std::uint32_t count,
              int threads) {
  // At least one key per thread.
  const auto team =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(threads, 1, count / 2 + 1));
  Scratch& scratch = CallerScratch(count, static_cast<int>(team));
  if (team == 1) return SortOnCaller(source, keys, words, count, scratch);
  return SortOnTeam(source, keys, words, count, team, scratch);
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
  return SortKeys(KeysAndWords{keys, words}, keys, words, count, threads);
}

bool SortKeysWithPositions(float* keys, std::uint32_t* positions, std::uint32_t count,
                           int threads) {
  if (SortKeys(KeysAndPositions{keys}, keys, positions, count, threads)) return true;
  std::iota(positions, positions + count, 0u);
  return false;
}

}  // namespace radix_sort_detail

}  // namespace lumivane
