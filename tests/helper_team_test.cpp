#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "compute/HelperTeam.h"

namespace lumivane {
namespace {

// Pieces of every size in a row, some right after each other and some after the helpers have
// gone to sleep: every chunk runs exactly once, and its writes are seen when Share returns.
TEST(HelperTeamTest, EveryChunkRunsOnceAndItsWritesAreSeen) {
  HelperTeam team;
  for (std::uint32_t round = 0; round < 200; ++round) {
    const std::uint32_t chunks = 1 + round % 7;
    std::vector<std::uint32_t> written(chunks, 0);
    std::vector<std::atomic<int>> runs(chunks);
    team.Share(chunks, [&](std::uint32_t chunk) {
      written[chunk] = round + 1;
      runs[chunk].fetch_add(1, std::memory_order_relaxed);
    });
    for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
      ASSERT_EQ(written[chunk], round + 1) << "round " << round << " chunk " << chunk;
      ASSERT_EQ(runs[chunk].load(), 1) << "round " << round << " chunk " << chunk;
    }
    if (round % 50 == 49) std::this_thread::sleep_for(HelperTeam::kSpin * 10);
  }
}

TEST(HelperTeamTest, ShareInsideAChunkRunsOnItsCaller) {
  HelperTeam team;
  std::vector<std::atomic<int>> inner(4 * 3);
  team.Share(4, [&](std::uint32_t outer) {
    const std::thread::id caller = std::this_thread::get_id();
    team.Share(3, [&](std::uint32_t chunk) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      inner[outer * 3 + chunk].fetch_add(1);
    });
  });
  for (const std::atomic<int>& runs : inner) EXPECT_EQ(runs.load(), 1);
}

TEST(HelperTeamTest, CallersOnTwoThreadsEachGetAllTheirChunksDone) {
  HelperTeam team;
  std::atomic<int> done[2][5] = {};
  auto caller = [&](int who) {
    for (int round = 0; round < 300; ++round)
      team.Share(5, [&](std::uint32_t chunk) { done[who][chunk].fetch_add(1); });
  };
  std::thread other(caller, 1);
  caller(0);
  other.join();
  for (const auto& perCaller : done)
    for (const std::atomic<int>& runs : perCaller) EXPECT_EQ(runs.load(), 300);
}

}  // namespace
}  // namespace lumivane
