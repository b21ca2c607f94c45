#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "compute/ChunkQueue.h"

namespace lumivane::compute_detail {
namespace {

struct TeamCase {
  unsigned members;      // the shares the queue is cut into
  unsigned present;      // members that take part (the others' shares must be taken by them)
  unsigned lateMember;   // starts after the others have done a few pieces; `present` for none
};

// Pieces of many sizes (none, fewer chunks than members, more) one after another: every chunk of
// every piece runs exactly once, and a member returning from a piece sees all of its writes.
class ChunkQueueTest : public testing::TestWithParam<TeamCase> {};

TEST_P(ChunkQueueTest, EveryChunkRunsOnceAndIsSeenWhenThePieceEnds) {
  const TeamCase team = GetParam();
  constexpr std::uint32_t kPieces = 300;
  std::vector<std::uint32_t> sizes(kPieces);
  std::vector<std::uint32_t> firstChunk(kPieces + 1, 0);
  for (std::uint32_t piece = 0; piece < kPieces; ++piece) {
    sizes[piece] = (piece * 7) % 23;
    firstChunk[piece + 1] = firstChunk[piece] + sizes[piece];
  }
  std::vector<std::uint32_t> written(firstChunk[kPieces], 0);
  std::vector<std::atomic<int>> runs(firstChunk[kPieces]);
  std::atomic<int> unseen{0};

  ChunkQueue queue(team.members);
  const auto member = [&](unsigned index) {
    if (index == team.lateMember) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::uint32_t next = 0;
    for (std::uint32_t piece = 0; piece < kPieces; ++piece) {
      const std::uint32_t first = firstChunk[piece];
      queue.Share(sizes[piece], next, index, [&](std::uint32_t chunk) {
        written[first + chunk] = piece + 1;
        runs[first + chunk].fetch_add(1, std::memory_order_relaxed);
      });
      for (std::uint32_t chunk = first; chunk < firstChunk[piece + 1]; ++chunk)
        if (written[chunk] != piece + 1) unseen.fetch_add(1);
    }
  };
  std::vector<std::thread> others;
  for (unsigned index = 1; index < team.present; ++index) others.emplace_back(member, index);
  member(0);
  for (std::thread& other : others) other.join();

  EXPECT_EQ(unseen.load(), 0);
  for (std::uint32_t chunk = 0; chunk < runs.size(); ++chunk)
    ASSERT_EQ(runs[chunk].load(), 1) << "chunk " << chunk;
}

INSTANTIATE_TEST_SUITE_P(Teams, ChunkQueueTest,
                         testing::Values(TeamCase{1, 1, 1}, TeamCase{4, 4, 4}, TeamCase{4, 2, 2},
                                         TeamCase{4, 1, 1}, TeamCase{5, 5, 3},
                                         TeamCase{15, 15, 15}));

}  // namespace
}  // namespace lumivane::compute_detail
