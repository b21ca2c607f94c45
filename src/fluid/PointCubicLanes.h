#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compute/TextureReference.h"
#include "fluid/CentreCubicRow.h"

// Linear fetches and cubic B-spline samples of a field at a block of arbitrary points
// (departure points), one point per lane, the same bits as fetching or sampling each point on
// its own. Every step is a loop over the lanes of plain arithmetic, selects and indexed loads,
// which the compiler vectorises across the points (a float4 texel's blends are vectors
// already). A lane whose fetches would leave the array's interior (a clamped tap, an infinite
// or NaN coordinate) is marked, and left to the caller's per-point code.

namespace lumivane {

namespace compute_detail {

constexpr int kPointLanes = 16;

template <typename T>
using Lanes = T[kPointLanes];

// What the lane form needs of a field: linear filtering in texel coordinates, two texels or more
// per axis (so that a lane's eight texels are inside the array even where its taps are not used)
// and indices that fit an int.
LUMIVANE_FETCH_INLINE bool LaneFetchable(const textureReference::Binding& b) {
  return b.texels != nullptr && b.interiorFastPath && b.size[0] >= 2 && b.size[1] >= 2 &&
         b.size[2] >= 2 && b.slice * static_cast<std::size_t>(b.size[2]) <= INT_MAX;
}

// What it needs of the filter table: a point-sampled, wrapping 1D table in normalized coordinates.
LUMIVANE_FETCH_INLINE bool LaneTable(const textureReference::Binding& t) {
  return t.texels != nullptr && t.normalized && t.wrap[0] && !t.linear && t.size[0] >= 1;
}

// The taps of one coordinate per lane: InteriorBoxTaps's arithmetic, with inside cleared where
// they leave the interior (their index is then 0).
LUMIVANE_FETCH_INLINE void InteriorAxisLanes(const Lanes<float>& coordinate, float lastIndex,
                                             Lanes<int>& first, Lanes<float>& weight,
                                             Lanes<int>& inside) {
  for (int l = 0; l < kPointLanes; ++l) {
    const float below = coordinate[l] - 0.5f;
    const bool in = (below >= 0.0f) & (below < lastIndex);  // NaN fails both
    const float safe = Select(-static_cast<int>(in), below, 0.0f);
    first[l] = static_cast<int>(safe);
    weight[l] = safe - static_cast<float>(first[l]);
    inside[l] &= -static_cast<int>(in);
  }
}

// The texels at index and index + 1 from one 64-bit load (x86-64 is little-endian), which halves
// the loads that a vectorised loop assembles from single texels.
LUMIVANE_FETCH_INLINE void TexelPair(const float* texels, int index, float& first, float& second) {
  std::uint64_t pair;
  std::memcpy(&pair, texels + index, sizeof pair);
  first = __builtin_bit_cast(float, static_cast<std::uint32_t>(pair));
  second = __builtin_bit_cast(float, static_cast<std::uint32_t>(pair >> 32));
}

// The taps of a box's coordinates on every axis, per lane.
struct BoxTapLanes {
  Lanes<int> first[3][2];
  Lanes<float> weight[3][2];
};

LUMIVANE_FETCH_INLINE void InteriorBoxLanes(const textureReference::Binding& b,
                                            const Lanes<float> (&x)[2], const Lanes<float> (&y)[2],
                                            const Lanes<float> (&z)[2], BoxTapLanes& taps,
                                            Lanes<int>& inside) {
  for (int c = 0; c < 2; ++c) {
    InteriorAxisLanes(x[c], b.lastIndex[0], taps.first[0][c], taps.weight[0][c], inside);
    InteriorAxisLanes(y[c], b.lastIndex[1], taps.first[1][c], taps.weight[1][c], inside);
    InteriorAxisLanes(z[c], b.lastIndex[2], taps.first[2][c], taps.weight[2][c], inside);
  }
}

// tex3D at the eight corners of each lane's box, corners[i][j][k][l] at (x[i][l], y[j][l],
// z[k][l]), BlendTaps's blends; inside[l] is cleared where a corner's taps leave the interior
// (its corners are then not the fetches). Float fields are blended across the lanes.
LUMIVANE_FETCH_INLINE void BoxLanes(const textureReference::Binding& b, const Lanes<float> (&x)[2],
                                    const Lanes<float> (&y)[2], const Lanes<float> (&z)[2],
                                    Lanes<float> (&corners)[2][2][2], Lanes<int>& inside) {
  BoxTapLanes taps;
  InteriorBoxLanes(b, x, y, z, taps, inside);
  const float* texels = reinterpret_cast<const float*>(b.texels);
  const int row = static_cast<int>(b.row), slice = static_cast<int>(b.slice);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < kPointLanes; ++l) {
          const float wx = taps.weight[0][i][l], wy = taps.weight[1][j][l],
                      wz = taps.weight[2][k][l];
          const int base =
              taps.first[2][k][l] * slice + taps.first[1][j][l] * row + taps.first[0][i][l];
          float lowest, next;
          TexelPair(texels, base, lowest, next);
          auto along = [&](int offset) __attribute__((always_inline)) {
            float a, b;
            TexelPair(texels, base + offset, a, b);
            return Blend(a, b, wx);
          };
          const float near = Blend(Blend(lowest, next, wx), along(row), wy);
          const float far = Blend(along(slice), along(slice + row), wy);
          const bool exact = (wx == 0.0f) & (wy == 0.0f) & (wz == 0.0f);
          corners[i][j][k][l] = Select(-static_cast<int>(exact), lowest, Blend(near, far, wz));
        }
}

// Float4 fields: each texel is one SIMD vector already, blended lane by lane.
LUMIVANE_FETCH_INLINE void BoxLanes(const textureReference::Binding& b, const Lanes<float> (&x)[2],
                                    const Lanes<float> (&y)[2], const Lanes<float> (&z)[2],
                                    Lanes<float4> (&corners)[2][2][2], Lanes<int>& inside) {
  BoxTapLanes taps;
  InteriorBoxLanes(b, x, y, z, taps, inside);
  using Lane = FilterLane<float4>;
  const float4* texels = reinterpret_cast<const float4*>(b.texels);
  const std::size_t row = b.row, slice = b.slice;
  for (int l = 0; l < kPointLanes; ++l)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          const float wx = taps.weight[0][i][l], wy = taps.weight[1][j][l],
                      wz = taps.weight[2][k][l];
          const float4* t = texels + (static_cast<std::size_t>(taps.first[2][k][l]) * slice +
                                      static_cast<std::size_t>(taps.first[1][j][l]) * row +
                                      static_cast<std::size_t>(taps.first[0][i][l]));
          if (wx == 0.0f && wy == 0.0f && wz == 0.0f) {
            corners[i][j][k][l] = *t;
            continue;
          }
          auto along = [&](std::size_t offset) __attribute__((always_inline)) {
            return Blend(Lane::Load(t[offset]), Lane::Load(t[offset + 1]), wx);
          };
          const auto near = Blend(along(0), along(row), wy);
          const auto far = Blend(along(slice), along(slice + row), wy);
          corners[i][j][k][l] = Lane::Store(Blend(near, far, wz));
        }
}

// The filter table's entry for one coordinate per lane: tex1D's point fetch of a wrapping
// normalized table, its Fraction and WrapIndex as plain arithmetic.
LUMIVANE_FETCH_INLINE void TableLanes(const textureReference::Binding& t, const Lanes<float>& p,
                                      Lanes<float>& below, Lanes<float>& above,
                                      Lanes<float>& weight) {
  const float* entries = reinterpret_cast<const float*>(t.texels);
  const int size = t.size[0];
  Lanes<int> entry;
  for (int l = 0; l < kPointLanes; ++l) {
    const float v = p[l] - 0.5f;
    const bool finite = (v > -1e9f) & (v < 1e9f);  // otherwise no fraction
    const float safe = Select(-static_cast<int>(finite), v, 0.0f);  // whose fraction is 0
    const int truncated = static_cast<int>(safe);
    const int floor = truncated - (safe < static_cast<float>(truncated) ? 1 : 0);
    const float fraction = safe - static_cast<float>(floor);
    // The fraction lies in [0, 1]: its texel coordinate in [0, size], which wraps to 0 at size.
    const int index = static_cast<int>(fraction * static_cast<float>(size));
    entry[l] = 4 * (index == size ? 0 : index);
  }
  for (int l = 0; l < kPointLanes; ++l) {
    below[l] = entries[entry[l]];
    above[l] = entries[entry[l] + 1];
    weight[l] = entries[entry[l] + 3];
  }
}

LUMIVANE_FETCH_INLINE float LaneLerp(float a, float b, float t) { return a + t * (b - a); }
LUMIVANE_FETCH_INLINE float4 LaneLerp(const float4& a, const float4& b, float t) {
  return {LaneLerp(a.x, b.x, t), LaneLerp(a.y, b.y, t), LaneLerp(a.z, b.z, t),
          LaneLerp(a.w, b.w, t)};
}

// The cubic sample at (x[l], y[l], z[l]) per lane: the table's offsets per axis, the eight
// linear fetches around the point and the three lerps of CubicSampleOf.
template <typename T>
LUMIVANE_FETCH_INLINE void CubicLanes(const textureReference::Binding& field,
                                      const textureReference::Binding& table, const Lanes<float>& x,
                                      const Lanes<float>& y, const Lanes<float>& z, Lanes<T>& out,
                                      Lanes<int>& inside) {
  Lanes<float> below[3], above[3], weight[3];
  TableLanes(table, x, below[0], above[0], weight[0]);
  TableLanes(table, y, below[1], above[1], weight[1]);
  TableLanes(table, z, below[2], above[2], weight[2]);
  Lanes<float> bx[2], by[2], bz[2];
  for (int l = 0; l < kPointLanes; ++l) {
    bx[0][l] = x[l] - below[0][l];
    bx[1][l] = x[l] + above[0][l];
    by[0][l] = y[l] - below[1][l];
    by[1][l] = y[l] + above[1][l];
    bz[0][l] = z[l] - below[2][l];
    bz[1][l] = z[l] + above[2][l];
  }
  Lanes<T> c[2][2][2];
  BoxLanes(field, bx, by, bz, c, inside);
  for (int l = 0; l < kPointLanes; ++l) {
    auto alongZ = [&](int i, int j) __attribute__((always_inline)) {
      return LaneLerp(c[i][j][0][l], c[i][j][1][l], weight[2][l]);
    };
    auto alongY = [&](int i) __attribute__((always_inline)) {
      return LaneLerp(alongZ(i, 0), alongZ(i, 1), weight[1][l]);
    };
    out[l] = LaneLerp(alongY(0), alongY(1), weight[0][l]);
  }
}

}  // namespace compute_detail

}  // namespace lumivane
