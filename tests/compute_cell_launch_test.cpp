// Launches over cells and the team that runs a whole sequence of them: every cell once, each
// piece of work seeing everything the pieces before it wrote, one-thread work done once.

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <vector>

#include "compute/CellLaunch.h"

namespace lumivane {
namespace {

class CellLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    previousThreads_ = omp_get_max_threads();
    omp_set_num_threads(4);
  }
  void TearDown() override { omp_set_num_threads(previousThreads_); }
  int previousThreads_ = 1;
};

TEST_F(CellLaunch, EveryCellOnceAloneAndInATeam) {
  const cudaExtent extents[] = {make_cudaExtent(1, 1, 1), make_cudaExtent(33, 5, 7),
                                make_cudaExtent(8, 64, 2), make_cudaExtent(32, 32, 32)};
  for (const cudaExtent& e : extents)
    for (bool inTeam : {false, true}) {
      std::vector<std::atomic<int>> visits(e.width * e.height * e.depth);
      const auto launch = [&] {
        LaunchOverCells(e, [&](unsigned x, unsigned y, unsigned z) {
          ASSERT_LT(x, e.width);
          ASSERT_LT(y, e.height);
          ASSERT_LT(z, e.depth);
          ++visits[x + e.width * (y + e.height * z)];
        });
      };
      if (inTeam)
        RunOnTeam(4, launch);
      else
        launch();
      for (std::size_t i = 0; i < visits.size(); ++i)
        ASSERT_EQ(visits[i].load(), 1) << e.width << "x" << e.height << "x" << e.depth << " #" << i;
    }
}

// Each launch reads what other members wrote in the launch before: the barrier after a piece
// of work is what makes the sequence correct.
TEST_F(CellLaunch, APieceSeesThePieceBeforeIt) {
  const cudaExtent e = make_cudaExtent(16, 16, 16);
  const std::size_t cells = e.width * e.height * e.depth;
  std::vector<int> a(cells, 0), b(cells, 0);
  std::atomic<int> hostSteps{0};
  std::atomic<int> teamSize{0};
  RunOnTeam(4, [&] {
    OnOneThread([&] { teamSize = omp_get_num_threads(); });
    for (int round = 1; round <= 10; ++round) {
      LaunchOverCells(e, [&](unsigned x, unsigned y, unsigned z) {
        a[x + 16 * (y + 16 * z)] = b[(cells - 1) - (x + 16 * (y + 16 * z))] + 1;
      });
      OnOneThread([&] { ++hostSteps; });
      LaunchOverCells(e, [&](unsigned x, unsigned y, unsigned z) {
        b[x + 16 * (y + 16 * z)] = a[(cells - 1) - (x + 16 * (y + 16 * z))];
      });
    }
  });
  EXPECT_GT(teamSize.load(), 1);
  EXPECT_EQ(hostSteps.load(), 10);
  for (std::size_t i = 0; i < cells; ++i) ASSERT_EQ(b[i], 10) << i;
}

TEST_F(CellLaunch, SharesCoverTheRangeInMemberOrder) {
  for (std::uint64_t count : {0u, 1u, 3u, 4u, 1000u}) {
    std::vector<std::atomic<int>> covered(count);
    std::vector<std::uint64_t> begins(4, ~0ull);
    RunOnTeam(4, [&] {
      ShareWork(count, [&](std::uint64_t begin, std::uint64_t end) {
        begins[omp_get_thread_num()] = begin;
        for (std::uint64_t i = begin; i < end; ++i) ++covered[i];
      });
    });
    for (std::uint64_t i = 0; i < count; ++i) ASSERT_EQ(covered[i].load(), 1) << count;
    for (int member = 1; member < 4; ++member)
      if (begins[member] != ~0ull && begins[member - 1] != ~0ull) {
        EXPECT_LT(begins[member - 1], begins[member]) << count;
      }
  }
}

TEST_F(CellLaunch, ATeamInsideATeamIsTheSameTeam) {
  std::atomic<int> runs{0}, members{0};
  RunOnTeam(4, [&] {
    OnOneThread([&] { members = omp_get_num_threads(); });
    RunOnTeam(4, [&] { ++runs; });
  });
  EXPECT_EQ(runs.load(), members.load());
  EXPECT_FALSE(InTeam());
}

}  // namespace
}  // namespace lumivane
