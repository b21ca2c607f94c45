// The box of cells above a threshold, and the volume box outside of which a linear fetch reads
// none of its cells.
#include "fluid/DensityBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lumivane {
namespace {

struct Cell {
  int x, y, z;
  float value;
};

struct BoundsCase {
  const char* what;
  std::vector<Cell> cells;
  CellBox expected;
};

// A 5 x 3 x 4 grid, so that an axis taken for another shows.
constexpr cudaExtent kGrid{5, 3, 4};
constexpr float kThreshold = 4.0f;

std::vector<float> GridWith(const std::vector<Cell>& cells) {
  std::vector<float> grid(kGrid.width * kGrid.height * kGrid.depth, 1.0f);
  for (const Cell& cell : cells) grid[(cell.z * kGrid.height + cell.y) * kGrid.width + cell.x] = cell.value;
  return grid;
}

TEST(DensityBoundsTest, TheBoxHoldsExactlyTheCellsAboveTheThreshold) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BoundsCase cases[] = {
      {"nothing above", {}, CellBox{}},
      {"at the threshold", {{2, 1, 1, kThreshold}}, CellBox{}},
      {"one inner cell", {{2, 1, 2, 4.5f}}, CellBox{{2, 1, 2}, {2, 1, 2}}},
      {"opposite corners", {{0, 0, 0, 9}, {4, 2, 3, 9}}, CellBox{{0, 0, 0}, {4, 2, 3}}},
      {"one row's ends", {{1, 2, 3, 5}, {3, 2, 3, 5}}, CellBox{{1, 2, 3}, {3, 2, 3}}},
      {"spread over rows", {{4, 0, 1, 5}, {0, 2, 1, 5}, {2, 1, 3, 5}}, CellBox{{0, 0, 1}, {4, 2, 3}}},
      {"a NaN", {{3, 0, 2, nan}}, CellBox{{3, 0, 2}, {3, 0, 2}}},
  };
  for (const BoundsCase& c : cases) {
    const CellBox box = CellsAbove(GridWith(c.cells).data(), kGrid, kThreshold);
    EXPECT_EQ(box.Empty(), c.expected.Empty()) << c.what;
    if (box.Empty() || c.expected.Empty()) continue;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(box.low[axis], c.expected.low[axis]) << c.what << ", axis " << axis;
      EXPECT_EQ(box.high[axis], c.expected.high[axis]) << c.what << ", axis " << axis;
    }
  }
}

// A fetch at volume coordinate p reads the cells at p * size - 0.5 rounded down and up. Along
// an axis of 8 cells, for boxes at the faces and inside: every point whose fetch reads a cell of
// the box lies in the reach, with room to spare.
TEST(DensityBoundsTest, EveryFetchThatReadsTheBoxLiesInItsReach) {
  constexpr cudaExtent kAxis{8, 8, 8};
  const int ranges[][2] = {{0, 0}, {0, 7}, {3, 3}, {2, 5}, {7, 7}};
  for (const auto& range : ranges) {
    CellBox box;
    for (int axis = 0; axis < 3; ++axis) {
      box.low[axis] = range[0];
      box.high[axis] = range[1];
    }
    const VolumeBox reach = FetchReach(box, kAxis);
    for (int step = -40; step <= 840; ++step) {
      const float p = step / 800.0f;
      const int below = static_cast<int>(std::floor(p * 8 - 0.5f));
      const bool readsTheBox = below + 1 >= range[0] && below <= range[1];
      if (!readsTheBox) continue;
      EXPECT_GT(p, reach.low.x + 0.25f / 8) << "cells " << range[0] << "-" << range[1] << ", p " << p;
      EXPECT_LT(p, reach.high.x - 0.25f / 8) << "cells " << range[0] << "-" << range[1] << ", p " << p;
    }
  }
}

TEST(DensityBoundsTest, AnEmptyBoxReachesNothing) {
  const VolumeBox reach = FetchReach(CellBox{}, kGrid);
  EXPECT_GT(reach.low.x, reach.high.x);
  EXPECT_GT(reach.low.y, reach.high.y);
  EXPECT_GT(reach.low.z, reach.high.z);
}

}  // namespace
}  // namespace lumivane
