#include "fluid/DensityBounds.h"

#include <algorithm>

namespace lumivane {

namespace {

void Include(CellBox& box, int x, int y, int z) {
  const int cell[3] = {x, y, z};
  if (box.Empty()) {
    std::copy(cell, cell + 3, box.low);
    std::copy(cell, cell + 3, box.high);
    return;
  }
  for (int axis = 0; axis < 3; ++axis) {
    box.low[axis] = std::min(box.low[axis], cell[axis]);
    box.high[axis] = std::max(box.high[axis], cell[axis]);
  }
}

bool Above(float value, float threshold) { return !(value <= threshold); }

}  // namespace

CellBox CellsAbove(const float* cells, cudaExtent size, float threshold) {
  CellBox box;
  const int width = static_cast<int>(size.width);
  for (int z = 0; z < static_cast<int>(size.depth); ++z)
    for (int y = 0; y < static_cast<int>(size.height); ++y) {
      const float* row = cells + (static_cast<std::size_t>(z) * size.height + y) * size.width;
      // A row's first and last cells above the threshold are all it adds to the box.
      int first = 0;
      while (first < width && !Above(row[first], threshold)) ++first;
      if (first == width) continue;
      int last = width - 1;
      while (!Above(row[last], threshold)) --last;
      Include(box, first, y, z);
      Include(box, last, y, z);
    }
  return box;
}

VolumeBox FetchReach(const CellBox& box, cudaExtent size) {
  if (box.Empty()) return {Vec3(1, 1, 1), Vec3(0, 0, 0)};
  const float extent[3] = {static_cast<float>(size.width), static_cast<float>(size.height),
                           static_cast<float>(size.depth)};
  VolumeBox reach;
  for (int axis = 0; axis < 3; ++axis) {
    // Cell i is read from p * size in [i - 0.5, i + 1.5); the margin is half a cell.
    reach.low[axis] = (static_cast<float>(box.low[axis]) - 1.0f) / extent[axis];
    reach.high[axis] = (static_cast<float>(box.high[axis]) + 2.0f) / extent[axis];
  }
  return reach;
}

}  // namespace lumivane
