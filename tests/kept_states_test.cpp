// The player's kept states by their T: the latest before a target, and the memory bound that
// spreads them out.
#include "player/KeptStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumivane {
namespace {

using States = KeptStates<int>;

// One state a second, T = 0, 1, ..., count - 1; each state holds its T.
std::vector<States::StatePtr> AddEverySecond(States& kept, int count) {
  std::vector<States::StatePtr> added;
  for (int t = 0; t < count; ++t) {
    added.push_back(std::make_shared<const int>(t));
    kept.Add(t, added.back());
  }
  return added;
}

// The seconds whose states are still kept.
std::vector<int> KeptSeconds(const States& kept, const std::vector<States::StatePtr>& added) {
  std::vector<int> seconds;
  for (int t = 0; t < static_cast<int>(added.size()); ++t)
    if (kept.LatestAtOrBefore(t) == added[t]) seconds.push_back(t);
  return seconds;
}

TEST(KeptStatesTest, TheLatestStateAtOrBeforeATime) {
  States kept(8);
  EXPECT_EQ(kept.LatestAtOrBefore(3.0), nullptr);
  const auto later = std::make_shared<const int>(5);
  const auto earlier = std::make_shared<const int>(2);
  kept.Add(5.0, later);
  kept.Add(2.0, earlier);  // out of order
  const struct {
    double time;
    States::StatePtr latest;
  } cases[] = {{1.9, nullptr}, {2.0, earlier}, {4.99, earlier}, {5.0, later}, {100.0, later}};
  for (const auto& c : cases) EXPECT_EQ(kept.LatestAtOrBefore(c.time), c.latest) << c.time;
  EXPECT_TRUE(kept.IsFarFromAll(3.5, 1.5));
  EXPECT_FALSE(kept.IsFarFromAll(3.6, 1.5));
}

TEST(KeptStatesTest, TheBoundKeepsTheStartAndSpreadsTheRest) {
  States kept(4);
  const auto added = AddEverySecond(kept, 10);
  EXPECT_EQ(kept.Size(), 4u);
  const std::vector<int> seconds = KeptSeconds(kept, added);
  ASSERT_EQ(seconds.size(), 4u);
  EXPECT_EQ(seconds.front(), 0) << "the start stays";
  // Ten seconds over four states: none lie together while a gap elsewhere grows.
  for (size_t i = 1; i < seconds.size(); ++i) EXPECT_GE(seconds[i] - seconds[i - 1], 2) << seconds[i];
  EXPECT_GE(seconds.back(), 8);
}

// The player's own rhythm: a state every 2.5 s of a 600 s play, 32 at most. Each new state is
// kept (where the demo last was is where a seek back most often goes), and the rest stay spread.
TEST(KeptStatesTest, ALongPlayKeepsEachNewStateAndSpreadsTheRest) {
  States kept(32);
  int droppedAtOnce = 0;
  for (int step = 0; step <= 240; ++step) {
    const double time = 2.5 * step;
    const auto state = std::make_shared<const int>(step);
    kept.Add(time, state);
    droppedAtOnce += kept.LatestAtOrBefore(time) != state;
  }
  EXPECT_EQ(droppedAtOnce, 0);
  std::vector<double> times;
  for (double t = 0; t <= 600; t += 0.5)
    if (times.empty() || *kept.LatestAtOrBefore(t) != *kept.LatestAtOrBefore(times.back())) times.push_back(t);
  ASSERT_EQ(times.size(), 32u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i] - times[i - 1], 2 * 600.0 / 31) << times[i];
}

// A state at 0.6 s makes the one at 0.5 s the one whose neighbours are closest: it would go first.
TEST(KeptStatesTest, APinnedStateStaysUntilUnpinned) {
  States kept(3);
  const auto loopStart = std::make_shared<const int>(-1);
  kept.Add(0.0, std::make_shared<const int>(0));
  kept.Add(0.5, loopStart, true);
  for (int t = 1; t < 10; ++t) kept.Add(t, std::make_shared<const int>(t));
  kept.Add(0.6, std::make_shared<const int>(6));
  EXPECT_EQ(kept.LatestAtOrBefore(0.55), loopStart);
  kept.Unpin(loopStart);
  kept.Add(0.6, std::make_shared<const int>(6));
  EXPECT_NE(kept.LatestAtOrBefore(0.55), loopStart);
  EXPECT_EQ(kept.Size(), 3u);
}

TEST(KeptStatesTest, DroppingAfterATimeKeepsTheEarlierAndThePinned) {
  States kept(8);
  const auto added = AddEverySecond(kept, 6);
  const auto pinned = std::make_shared<const int>(7);
  kept.Add(7.0, pinned, true);
  kept.DropAfter(2.5);
  EXPECT_EQ(KeptSeconds(kept, added), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(kept.LatestAtOrBefore(100.0), pinned);
  kept.DropAfter(-1.0);
  EXPECT_EQ(kept.LatestAtOrBefore(0.0), added[0]) << "the start stays";
}

}  // namespace
}  // namespace lumivane
