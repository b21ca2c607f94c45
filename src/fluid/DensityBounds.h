#pragma once

#include "compute/Arrays.h"
#include "core/Math.h"

namespace lumivane {

// The smallest box of whole cells that holds every cell of a grid above a threshold; bounds are
// inclusive, and a box whose high bound is below its low one holds no cell.
struct CellBox {
  int low[3] = {0, 0, 0};
  int high[3] = {-1, -1, -1};
  bool Empty() const { return high[0] < low[0]; }
};

// The cells of `cells` (x fastest, then y, then z) that are not at or below `threshold`: a NaN
// counts as above it.
CellBox CellsAbove(const float* cells, cudaExtent size, float threshold);

// A box in volume coordinates (0 to 1 across the grid on each axis).
struct VolumeBox {
  Vec3 low, high;
};

// Where a linear fetch can read a cell of the box: outside it every fetch reads only other
// cells. A fetch at volume coordinate p reads the cells at p * size - 0.5 rounded down and up;
// half a cell more on each side absorbs the rounding of whoever tests points against it. An
// empty box gives a volume box whose low corner lies beyond its high one.
VolumeBox FetchReach(const CellBox& box, cudaExtent size);

}  // namespace lumivane
