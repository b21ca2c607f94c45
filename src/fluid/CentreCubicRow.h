#pragma once

#include <cstddef>
#include <vector>

#include "compute/TextureReference.h"

// The cubic B-spline samples (eight linear fetches placed by the filter table) at the centres
// of one row of cells, the same bits as sampling each centre on its own. At a centre the table
// is read at a whole number, so each axis's fetch coordinates, taps and weights depend on that
// axis's index alone: they are worked out once per row (y, z) and once per x, and along x the
// taps move with x, so the fetches of neighbouring cells are neighbouring texels and the row is
// one loop of contiguous loads that the compiler vectorises. Each cell keeps its own operations
// in their own order, and a fetch whose three weights are zero is still the one texel.

namespace lumivane {

namespace compute_detail {

// One axis's part of the sample at the centre of cell `index`: the taps of the fetches below
// and above the centre, and the weight of the one above.
struct CentreAxis {
  AxisTaps taps[2];
  float weight;
};

LUMIVANE_FETCH_INLINE CentreAxis CentreAxisAt(const textureReference::Binding& field,
                                              const texture<float4, 1>& table, int axis,
                                              unsigned index) {
  const float centre = static_cast<float>(index) + 0.5f;
  const float4 h = tex1D(table, centre - 0.5f);
  return {{LinearTaps(field, axis, centre - h.x), LinearTaps(field, axis, centre + h.y)}, h.w};
}

// Per lane of a row (a lane is one float of a texel: C of them per cell) the x parts of the
// fetches, and the cells [begin, end) whose taps sit at a fixed distance from their own index.
struct CentreRowX {
  std::vector<float> keep[2], take[2];         // 1 - weight and weight of each fetch's upper tap
  std::vector<int> exact[2];                   // all ones where the fetch's x weight is zero
  std::vector<float> weight;                   // of the fetch above
  std::vector<std::ptrdiff_t> lower[2], upper[2];  // the lanes of each fetch's two taps
  int offset[2] = {0, 0};                      // in [begin, end): lower tap - index
  unsigned begin = 0, end = 0;
};

inline CentreRowX MakeCentreRowX(const textureReference::Binding& field,
                                 const texture<float4, 1>& table, unsigned width, int lanes) {
  CentreRowX row;
  const std::size_t count = static_cast<std::size_t>(width) * lanes;
  for (int i = 0; i < 2; ++i) {
    row.keep[i].resize(count);
    row.take[i].resize(count);
    row.exact[i].resize(count);
    row.lower[i].resize(count);
    row.upper[i].resize(count);
  }
  row.weight.resize(count);
  std::vector<CentreAxis> axes(width);
  for (unsigned x = 0; x < width; ++x) axes[x] = CentreAxisAt(field, table, 0, x);
  for (unsigned x = 0; x < width; ++x)
    for (int lane = 0; lane < lanes; ++lane) {
      const std::size_t l = static_cast<std::size_t>(x) * lanes + lane;
      for (int i = 0; i < 2; ++i) {
        row.keep[i][l] = 1.0f - axes[x].taps[i].weight;
        row.take[i][l] = axes[x].taps[i].weight;
        row.exact[i][l] = axes[x].taps[i].weight == 0.0f ? ~0 : 0;
        row.lower[i][l] = static_cast<std::ptrdiff_t>(axes[x].taps[i].first) * lanes + lane;
        row.upper[i][l] = static_cast<std::ptrdiff_t>(axes[x].taps[i].second) * lanes + lane;
      }
      row.weight[l] = axes[x].weight;
    }
  // The run of cells around the middle whose taps are index + offset and index + offset + 1.
  const unsigned middle = width / 2;
  auto regular = [&](unsigned x) {
    for (int i = 0; i < 2; ++i) {
      const AxisTaps& t = axes[x].taps[i];
      if (t.first != static_cast<int>(x) + row.offset[i] || t.second != t.first + 1) return false;
    }
    return true;
  };
  if (width == 0) return row;
  for (int i = 0; i < 2; ++i) row.offset[i] = axes[middle].taps[i].first - static_cast<int>(middle);
  if (!regular(middle)) return row;
  row.begin = middle;
  row.end = middle + 1;
  while (row.begin > 0 && regular(row.begin - 1)) --row.begin;
  while (row.end < width && regular(row.end)) ++row.end;
  return row;
}

// The y or z part of the fetches: per fetch (below, above the centre), its two texel rows or
// slices, 1 - weight and weight, and whether the weight is zero.
struct CentreRowAxis {
  std::size_t first[2], second[2];
  float keep[2], take[2];
  int exact[2];  // all ones where the weight is zero
  float weight;
};

inline CentreRowAxis MakeCentreRowAxis(const textureReference::Binding& field,
                                       const texture<float4, 1>& table, int axis, unsigned index,
                                       std::size_t stride) {
  const CentreAxis a = CentreAxisAt(field, table, axis, index);
  CentreRowAxis row{};
  for (int j = 0; j < 2; ++j) {
    row.first[j] = static_cast<std::size_t>(a.taps[j].first) * stride;
    row.second[j] = static_cast<std::size_t>(a.taps[j].second) * stride;
    row.keep[j] = 1.0f - a.taps[j].weight;
    row.take[j] = a.taps[j].weight;
    row.exact[j] = a.taps[j].weight == 0.0f ? ~0 : 0;
  }
  row.weight = a.weight;
  return row;
}

// a where the mask is all ones, b where it is zero: bits, without a branch that would keep the
// loop from being vectorised.
LUMIVANE_FETCH_INLINE float Select(int mask, float a, float b) {
  const int bits = (__builtin_bit_cast(int, a) & mask) | (__builtin_bit_cast(int, b) & ~mask);
  return __builtin_bit_cast(float, bits);
}

// Where the x taps of lane l's fetches are: in the regular run a fixed distance from the lane
// (contiguous loads), elsewhere as the row's table gives them.
struct ShiftedTaps {
  std::ptrdiff_t lower[2], upper[2];
  LUMIVANE_FETCH_INLINE std::ptrdiff_t Lower(int i, std::ptrdiff_t l) const { return l + lower[i]; }
  LUMIVANE_FETCH_INLINE std::ptrdiff_t Upper(int i, std::ptrdiff_t l) const { return l + upper[i]; }
};
struct TabledTaps {
  const std::ptrdiff_t* lower[2];
  const std::ptrdiff_t* upper[2];
  LUMIVANE_FETCH_INLINE std::ptrdiff_t Lower(int i, std::ptrdiff_t l) const { return lower[i][l]; }
  LUMIVANE_FETCH_INLINE std::ptrdiff_t Upper(int i, std::ptrdiff_t l) const { return upper[i][l]; }
};

// The lanes [begin, end) of the row: what CubicSampleOf computes at each of their centres, with
// BlendTaps's blends of the eight fetches and the sampler's three lerps.
template <typename XTaps>
LUMIVANE_FETCH_INLINE void CentreCubicLanes(const float* texels, const CentreRowX& x,
                                            const XTaps& taps, const CentreRowAxis& y,
                                            const CentreRowAxis& z, std::ptrdiff_t begin,
                                            std::ptrdiff_t end, float* __restrict out) {
  const float* keepX[2] = {x.keep[0].data(), x.keep[1].data()};
  const float* takeX[2] = {x.take[0].data(), x.take[1].data()};
  const int* exactX[2] = {x.exact[0].data(), x.exact[1].data()};
  const float* weightX = x.weight.data();
  // The texel rows of fetch (j, k): [lower or upper y tap][lower or upper z tap].
  const float* rows[2][2][2][2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) {
      rows[j][k][0][0] = texels + z.first[k] + y.first[j];
      rows[j][k][1][0] = texels + z.first[k] + y.second[j];
      rows[j][k][0][1] = texels + z.second[k] + y.first[j];
      rows[j][k][1][1] = texels + z.second[k] + y.second[j];
    }
  for (std::ptrdiff_t l = begin; l < end; ++l) {
    auto fetch = [&](int i, int j, int k) __attribute__((always_inline)) {
      const std::ptrdiff_t lower = taps.Lower(i, l), upper = taps.Upper(i, l);
      auto along = [&](const float* row) __attribute__((always_inline)) {
        return keepX[i][l] * row[lower] + takeX[i][l] * row[upper];
      };
      const float* const(&r)[2][2] = rows[j][k];
      const float near = y.keep[j] * along(r[0][0]) + y.take[j] * along(r[1][0]);
      const float far = y.keep[j] * along(r[0][1]) + y.take[j] * along(r[1][1]);
      const float blended = z.keep[k] * near + z.take[k] * far;
      return Select(exactX[i][l] & y.exact[j] & z.exact[k], r[0][0][lower], blended);
    };
    auto overZ = [&](int i, int j) __attribute__((always_inline)) {
      const float a = fetch(i, j, 0), b = fetch(i, j, 1);
      return a + z.weight * (b - a);
    };
    auto overY = [&](int i) __attribute__((always_inline)) {
      const float a = overZ(i, 0), b = overZ(i, 1);
      return a + y.weight * (b - a);
    };
    const float a = overY(0), b = overY(1);
    out[l] = a + weightX[l] * (b - a);
  }
}

}  // namespace compute_detail

// The samples at the centres of the cells (x, y, z), x in [0, width), into out[x]: the regular
// run of the row in one vectorised loop, the cells outside it (where a tap is clamped) with
// their taps from the table. Where the field does not filter linearly, or is unbound, each cell
// is sampleAt(x).
template <typename T, typename CellSample>
LUMIVANE_FETCH_INLINE void CentreCubicRow(const texture<T, 3>& field,
                                          const texture<float4, 1>& table,
                                          const compute_detail::CentreRowX& x, unsigned y,
                                          unsigned z, unsigned width, T* out,
                                          const CellSample& sampleAt) {
  using namespace compute_detail;
  constexpr int lanes = sizeof(T) / sizeof(float);
  const textureReference::Binding& b = field.binding;
  if (b.texels == nullptr || !b.linear) {
    for (unsigned cell = 0; cell < width; ++cell) out[cell] = sampleAt(cell);
    return;
  }
  const CentreRowAxis ys = MakeCentreRowAxis(b, table, 1, y, b.row * lanes);
  const CentreRowAxis zs = MakeCentreRowAxis(b, table, 2, z, b.slice * lanes);
  const float* texels = reinterpret_cast<const float*>(b.texels);
  float* lanesOut = reinterpret_cast<float*>(out);
  const TabledTaps tabled{{x.lower[0].data(), x.lower[1].data()},
                          {x.upper[0].data(), x.upper[1].data()}};
  const ShiftedTaps shifted{{x.offset[0] * lanes, x.offset[1] * lanes},
                            {(x.offset[0] + 1) * lanes, (x.offset[1] + 1) * lanes}};
  const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(x.begin) * lanes;
  const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(x.end) * lanes;
  CentreCubicLanes(texels, x, tabled, ys, zs, 0, begin, lanesOut);
  CentreCubicLanes(texels, x, shifted, ys, zs, begin, end, lanesOut);
  CentreCubicLanes(texels, x, tabled, ys, zs, end, static_cast<std::ptrdiff_t>(width) * lanes,
                   lanesOut);
}

}  // namespace lumivane
