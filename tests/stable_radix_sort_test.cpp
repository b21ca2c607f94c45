/*
 * Compares a stable sort of float keys, with and without a payload that moves along, to
 * std::stable_sort. MakeKeys turns a key shape and a count into repeatable input, the oracle
 * orders the input's indices by OrderedKeyBits, and the results are compared bit by bit. The
 * parameterized tests run this over combinations of shape, count and thread number. Since that
 * oracle shares the bit mapping with the sort, separate tests check the mapping itself and compare
 * ordinary keys with plain float comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "particles/StableRadixSort.h"

namespace lumivane {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Copying the bytes keeps the exact pattern, including the sign and payload of a NaN, where a
// numeric conversion would change the value.
float FloatWithBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Results are compared through this because == is blind to what matters here: a NaN never equals
// itself, and -0.0 equals 0.0.
std::uint32_t BitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The sign bit decides on which end a NaN is sorted. The low bits differ as well, so a NaN
// replaced by some other one shows up in a comparison of bits.
const float kNegativeNan = FloatWithBits(0xffc00001u);
const float kPositiveNan = FloatWithBits(0x7fc00002u);

// The comparison is strict, so -0.0 must come before 0.0, and NaNs get a place outside the
// infinities: negative ones first, positive ones last. Checking neighbours is enough, as the order
// of integers is transitive.
TEST(OrderedKeyBitsTest, EveryKindOfFloatHasItsPlace) {
  const std::vector<float> ascending = {kNegativeNan,
                                        -kInf,
                                        -std::numeric_limits<float>::max(),
                                        -1.5f,
                                        -std::numeric_limits<float>::denorm_min(),
                                        -0.0f,
                                        0.0f,
                                        std::numeric_limits<float>::denorm_min(),
                                        1.5f,
                                        std::numeric_limits<float>::max(),
                                        kInf,
                                        kPositiveNan};
  for (std::size_t i = 1; i < ascending.size(); ++i)
    EXPECT_LT(OrderedKeyBits(ascending[i - 1]), OrderedKeyBits(ascending[i])) << "position " << i;
}

// The sort may hand back keys rebuilt from their ordered bits, so the mapping must be undone
// exactly, for both zeros, infinities, NaNs and denormals too.
TEST(OrderedKeyBitsTest, RoundTripKeepsEveryBit) {
  for (std::uint32_t bits : {0u, 0x80000000u, 0x3f800000u, 0xbf800000u, 0x7f800000u, 0xff800000u,
                             0x7fc00002u, 0xffc00001u, 0x00000001u, 0x80000001u, 0xffffffffu})
    EXPECT_EQ(BitsOf(FloatFromOrderedKeyBits(OrderedKeyBits(FloatWithBits(bits)))), bits);
}

// A few dozen keys in pairs whose ordered bits are each other's complement, so that every bit,
// and with it every digit of any radix width, differs within the set.
const std::vector<float>& ComplementPairKeys() {
  // Built on the first call and then shared. The fixed seed makes the 12 pairs, 24 keys, the same
  // in each run.
  static const std::vector<float> keys = [] {
    std::mt19937 random(53);
    std::vector<float> pool;
    for (int pair = 0; pair < 12; ++pair) {
      const std::uint32_t bits = random();
      pool.push_back(FloatFromOrderedKeyBits(bits));
      // The complement is taken of the ordered bits, not of the float's own bits, since the
      // ordered bits are what the radix digits are cut from.
      pool.push_back(FloatFromOrderedKeyBits(~bits));
    }
    return pool;
  }();
  return keys;
}

// Keys of every shape the sort must handle, at sizes on both sides of the parallel threshold.
struct KeyCase {
  // Becomes part of the test name, where GoogleTest accepts letters, digits and underscores, and
  // is also what Shape searches for.
  std::string name;
  // Called in ascending index order with one shared generator, so a shape may depend on the
  // position, on chance or on both.
  std::function<float(std::uint32_t index, std::mt19937& random)> key;
};

const KeyCase kKeyCases[] = {
    {"Random",
     [](std::uint32_t, std::mt19937& r) {
       return std::uniform_real_distribution<float>(-100.0f, 100.0f)(r);
     }},
    {"FewDistinct",
     [](std::uint32_t, std::mt19937& r) {
       // Seven values from -3 to 3, so large inputs consist of long groups of equal keys whose
       // order must survive.
       return static_cast<float>(std::uniform_int_distribution<int>(-3, 3)(r));
     }},
    {"Sorted",
     [](std::uint32_t i, std::mt19937&) { return static_cast<float>(i) * 0.25f - 1000.0f; }},
    {"Reversed",
     [](std::uint32_t i, std::mt19937&) { return 1000.0f - static_cast<float>(i) * 0.25f; }},
    {"Constant", [](std::uint32_t, std::mt19937&) { return 2.5f; }},
    // Many equal keys that differ from the others in every digit: each pass moves runs of equal
    // keys, so any pass that is not stable shows.
    {"FewDistinctInEveryDigit",
     [](std::uint32_t, std::mt19937& r) {
       const std::vector<float>& pool = ComplementPairKeys();
       return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(r)];
     }},
    // Only the low 22 bits vary: two of the three digit passes move anything.
    {"LowBitsOnly",
     [](std::uint32_t, std::mt19937& r) { return FloatWithBits(0x3f800000u | (r() & 0x3fffffu)); }},
    // The low 26 bits vary: many such keys take two wide digits instead of three.
    {"Low26BitsOnly",
     [](std::uint32_t, std::mt19937& r) { return FloatWithBits(0x3f800000u | (r() & 0x3ffffffu)); }},
    {"NanLaced",
     [](std::uint32_t i, std::mt19937& r) {
       const float specials[] = {kNegativeNan, kPositiveNan, kInf, -kInf, -0.0f, 0.0f};
       // Every seventh key is special, taking the six in turn: index 14 gives specials[2], which
       // is kInf, and index 42 starts over with kNegativeNan.
       if (i % 7 == 0) return specials[(i / 7) % 6];
       return std::uniform_real_distribution<float>(-1.0f, 1.0f)(r);
     }},
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }

// The oracle: std::stable_sort of (key, index) pairs over the keys' bit order.
template <typename Payload>
void ExpectSortedLikeStableSort(const std::vector<float>& input,
                                const std::function<Payload(std::uint32_t)>& payloadOf,
                                int threads) {
  const auto count = static_cast<std::uint32_t>(input.size());
  // Indices are sorted instead of the keys, so order[i] names the input element that belongs at
  // position i. Equal keys keep ascending indices.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    // Comparing the floats with < would not be a valid ordering once NaNs are among them; the
    // mapped bits order all keys.
    return OrderedKeyBits(input[a]) < OrderedKeyBits(input[b]);
  });

  // The sort works in place, so it gets a copy and the input stays available for the comparison.
  std::vector<float> keys = input;
  std::vector<Payload> values(count);
  for (std::uint32_t i = 0; i < count; ++i) values[i] = payloadOf(i);
  StableSortByFloatKey(keys.data(), values.data(), count, threads);

  for (std::uint32_t i = 0; i < count; ++i) {
    ASSERT_EQ(BitsOf(keys[i]), BitsOf(input[order[i]])) << "key at " << i;
    // This is where lost stability shows: equal keys look alike, but their payloads tell which
    // input element they came from. payloadOf must therefore return the same value whenever it
    // gets the same index.
    ASSERT_EQ(values[i], payloadOf(order[i])) << "value at " << i;
  }
}

// The count is the seed, so runs with different thread numbers sort identical input and a failure
// can be repeated.
std::vector<float> MakeKeys(const KeyCase& keyCase, std::uint32_t count) {
  std::mt19937 random(count);
  std::vector<float> keys(count);
  for (std::uint32_t i = 0; i < count; ++i) keys[i] = keyCase.key(i, random);
  return keys;
}

using Triple = std::array<std::uint32_t, 3>;

// An unknown name throws, so a misspelled shape fails its test instead of quietly sorting
// something else.
const KeyCase& Shape(const std::string& name) {
  for (const KeyCase& keyCase : kKeyCases)
    if (keyCase.name == name) return keyCase;
  throw std::invalid_argument("no key shape " + name);
}

// Key shape, count, threads.
class StableRadixSortTest : public testing::TestWithParam<std::tuple<KeyCase, std::uint32_t, int>> {
};

TEST_P(StableRadixSortTest, IndicesMatchStdStableSort) {
  const auto& [keyCase, count, threads] = GetParam();
  ExpectSortedLikeStableSort<std::uint32_t>(
      MakeKeys(keyCase, count), [](std::uint32_t i) { return i; }, threads);
}

TEST_P(StableRadixSortTest, OrderMatchesStdStableSort) {
  const auto& [keyCase, count, threads] = GetParam();
  const std::vector<float> input = MakeKeys(keyCase, count);
  std::vector<std::uint32_t> expected(count);
  std::iota(expected.begin(), expected.end(), 0u);
  std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
    return OrderedKeyBits(input[a]) < OrderedKeyBits(input[b]);
  });
  std::vector<float> keys = input;
  // StableOrderByFloatKey produces the indices itself. The filler is far above the largest index,
  // 300000, so an entry left unwritten cannot pass for a valid one.
  std::vector<std::uint32_t> order(count, 0xdeadbeefu);
  StableOrderByFloatKey(keys.data(), order.data(), count, threads);
  ASSERT_EQ(order, expected);
  for (std::uint32_t i = 0; i < count; ++i)
    ASSERT_EQ(BitsOf(keys[i]), BitsOf(input[expected[i]])) << "key at " << i;
}

// A payload of 12 bytes, wider than the key. Its three numbers are unique to the index, for
// example 6, 7, 8 for index 2, so words mixed between elements are noticed.
TEST_P(StableRadixSortTest, TriplesMatchStdStableSort) {
  const auto& [keyCase, count, threads] = GetParam();
  ExpectSortedLikeStableSort<Triple>(
      MakeKeys(keyCase, count),
      [](std::uint32_t i) {
        return Triple{3 * i, 3 * i + 1, 3 * i + 2};
      },
      threads);
}

// Nine shapes, six counts and two thread numbers make 108 combinations for each TEST_P above.
// Counts 0 and 1 cover input with nothing to sort. A name reads like Random_1000_on3.
INSTANTIATE_TEST_SUITE_P(Shapes, StableRadixSortTest,
                         testing::Combine(testing::ValuesIn(kKeyCases),
                                          testing::Values(0u, 1u, 2u, 1000u, 50000u, 300001u),
                                          testing::Values(1, 3)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" +
                                  std::to_string(std::get<1>(info.param)) + "_on" +
                                  std::to_string(std::get<2>(info.param));
                         });

// Works because the "Random" shape yields no NaN, for which < would not be a usable order. The
// payload is required by the call but not checked.
TEST(StableRadixSortTest, AgreesWithLessThanOnOrdinaryKeys) {
  // An oracle that does not share the bit mapping: plain float comparison.
  std::vector<float> keys = MakeKeys(Shape("Random"), 70000);
  std::vector<float> expected = keys;
  std::stable_sort(expected.begin(), expected.end());
  std::vector<std::uint32_t> unused(keys.size());
  StableSortByFloatKey(keys.data(), unused.data(), static_cast<std::uint32_t>(keys.size()));
  EXPECT_EQ(keys, expected);
}

TEST(StableRadixSortTest, EqualKeysKeepIndexOrder) {
  // a < b < c, and every bit of the ordered keys differs between a and c.
  const float a = FloatFromOrderedKeyBits(0x2b6d91c4u), b = FloatFromOrderedKeyBits(0x5a5a5a5au),
              c = FloatFromOrderedKeyBits(~0x2b6d91c4u);
  // a stands at 1, 3, 7, b at 4, 6 and c at 0, 2, 5; joined in key order, these lists are the
  // expected indices.
  std::vector<float> keys = {c, a, c, a, b, c, b, a};
  std::vector<std::uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
  StableSortByFloatKey(keys.data(), indices.data(), 8);
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{1, 3, 7, 4, 6, 0, 2, 5}));
  const std::vector<float> expected = {a, a, a, b, b, c, c, c};
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(BitsOf(keys[i]), BitsOf(expected[i])) << i;
}

// The fourth key, -7, would move to the front if the sort read past its count of 3.
TEST(StableRadixSortTest, OnlyTheGivenRangeIsTouched) {
  std::vector<float> keys = {5, 4, 3, -7};
  std::vector<std::uint32_t> indices = {0, 1, 2, 99};
  StableSortByFloatKey(keys.data(), indices.data(), 3);
  EXPECT_EQ(keys, (std::vector<float>{3, 4, 5, -7}));
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{2, 1, 0, 99}));
}

TEST(StableRadixSortTest, ShrinkingAndGrowingBetweenCallsStaysCorrect) {
  // The scratch buffers are reused between calls; sizes that shrink and grow must not mix.
  for (std::uint32_t count : {200000u, 10u, 120000u, 3u}) {
    // The payload is seven times the index, so a plain index delivered in its place would be
    // noticed.
    ExpectSortedLikeStableSort<std::uint32_t>(
        MakeKeys(Shape("NanLaced"), count), [](std::uint32_t i) { return i * 7; }, 4);
  }
}

}  // namespace
}  // namespace lumivane
