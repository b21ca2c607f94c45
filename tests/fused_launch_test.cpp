// Fused launches: pieces over chunks of rows claimed by a team, and the row copies that join
// kernels in them. Every row is run once by every piece, pieces in order within a row, and a
// copy of any range of rows moves exactly those rows.

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "compute/CellLaunch.h"
#include "fluid/Cuda.h"

namespace lumivane {
namespace {

TEST(FusedLaunch, EveryPieceRunsEveryRowOnceAfterTheOnesBefore) {
  const cudaExtent extents[] = {make_cudaExtent(3, 5, 7), make_cudaExtent(32, 32, 32),
                                make_cudaExtent(4, 1, 100)};
  for (const cudaExtent& e : extents) {
    const std::size_t rows = e.height * e.depth;
    std::vector<int> first(rows, 0), second(rows, 0);
    std::vector<std::atomic<int>> visits(rows);
    const std::vector<RowPiece> pieces{
        [&](std::uint64_t begin, std::uint64_t end) {
          for (std::uint64_t row = begin; row < end; ++row) first[row] = static_cast<int>(row) + 1;
        },
        [&](std::uint64_t begin, std::uint64_t end) {
          for (std::uint64_t row = begin; row < end; ++row) {
            second[row] = first[row] * 2;  // the same row of the piece before
            ++visits[row];
          }
        }};
    for (int round = 0; round < 3; ++round) RunOnTeam(4, [&] { LaunchRowPieces(e, pieces); });
    LaunchRowPieces(e, pieces);  // alone
    for (std::size_t row = 0; row < rows; ++row) {
      ASSERT_EQ(visits[row].load(), 4) << e.width << "x" << e.height << "x" << e.depth << " #" << row;
      ASSERT_EQ(second[row], 2 * (static_cast<int>(row) + 1)) << row;
    }
  }
}

// One launch of a team sees everything the launch before it wrote, at any row.
TEST(FusedLaunch, ALaunchSeesTheWholeLaunchBeforeIt) {
  const cudaExtent e = make_cudaExtent(2, 16, 16);
  const std::size_t rows = 256;
  std::vector<int> a(rows, 0), b(rows, 0);
  RunOnTeam(4, [&] {
    for (int round = 1; round <= 20; ++round) {
      LaunchRowPieces(e, {[&](std::uint64_t begin, std::uint64_t end) {
                        for (std::uint64_t row = begin; row < end; ++row) a[row] = b[rows - 1 - row] + 1;
                      }});
      LaunchRowPieces(e, {[&](std::uint64_t begin, std::uint64_t end) {
                        for (std::uint64_t row = begin; row < end; ++row) b[row] = a[rows - 1 - row];
                      }});
    }
  });
  for (std::size_t row = 0; row < rows; ++row) ASSERT_EQ(b[row], 20) << row;
}

// Ranges that start and end inside a slice, span whole slices, or both.
TEST(RowCopies, MoveExactlyTheRowsOfTheRange) {
  const cudaExtent e = make_cudaExtent(3, 4, 5);
  const std::size_t cells = 3 * 4 * 5, rows = 20;
  std::vector<float> host(cells);
  for (std::size_t i = 0; i < cells; ++i) host[i] = static_cast<float>(i + 1);
  float* buffer = nullptr;
  float* other = nullptr;
  ASSERT_EQ(cudaMalloc(&buffer, cells * sizeof(float)), cudaSuccess);
  ASSERT_EQ(cudaMalloc(&other, cells * sizeof(float)), cudaSuccess);
  ASSERT_EQ(cudaMemcpy(buffer, host.data(), cells * sizeof(float), cudaMemcpyHostToDevice), cudaSuccess);
  cudaArray_t array = nullptr;
  const cudaChannelFormatDesc format = FloatChannel();
  ASSERT_EQ(cudaMalloc3DArray(&array, &format, e), cudaSuccess);
  struct Range {
    std::uint64_t begin, end;
  };
  for (const Range& r : {Range{0, 20}, Range{1, 3}, Range{3, 13}, Range{4, 12}, Range{5, 20},
                         Range{0, 7}, Range{19, 20}, Range{6, 6}}) {
    std::vector<float> zero(cells, 0.0f);
    ASSERT_EQ(cudaMemcpyToArray(array, 0, 0, zero.data(), cells * sizeof(float), cudaMemcpyHostToDevice),
              cudaSuccess);
    ASSERT_EQ(cudaMemset(other, 0, cells * sizeof(float)), cudaSuccess);
    RowsToArray(buffer, array, sizeof(float), e)(r.begin, r.end);
    RowsToLinear(buffer, other, sizeof(float), e)(r.begin, r.end);
    std::vector<float> inArray(cells), inOther(cells);
    ASSERT_EQ(cudaMemcpyFromArray(inArray.data(), array, 0, 0, cells * sizeof(float), cudaMemcpyDeviceToHost),
              cudaSuccess);
    ASSERT_EQ(cudaMemcpy(inOther.data(), other, cells * sizeof(float), cudaMemcpyDeviceToHost), cudaSuccess);
    for (std::size_t i = 0; i < cells; ++i) {
      const std::size_t row = i / 3;
      const float expected = row >= r.begin && row < r.end ? host[i] : 0.0f;
      ASSERT_EQ(inArray[i], expected) << r.begin << ".." << r.end << " #" << i;
      ASSERT_EQ(inOther[i], expected) << r.begin << ".." << r.end << " #" << i;
    }
    ZeroRows(other, sizeof(float), e)(0, rows);
    ASSERT_EQ(cudaMemcpy(inOther.data(), other, cells * sizeof(float), cudaMemcpyDeviceToHost), cudaSuccess);
    for (float v : inOther) ASSERT_EQ(v, 0.0f);
  }
  cudaFreeArray(array);
  cudaFree(other);
  cudaFree(buffer);
}

}  // namespace
}  // namespace lumivane
