#pragma once

#include <emmintrin.h>  // SSE2, part of every x86-64

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "compute/Arrays.h"
#include "compute/VectorTypes.h"

// Texture references: module-level objects through which kernels read arrays. A reference's
// coordinate mode, filter and addressing are taken at bind time, as the hardware does; fetches
// then reproduce its filtering: in texel coordinates a fetch at a texel centre (i + 0.5) returns
// that texel, anywhere else linear filtering blends the two nearest texels per axis with the
// weight of the distance to their centres, indices clamped (or wrapped, with normalized
// coordinates) per axis. Normalized coordinates are scaled by the extent first. A fetch from an
// unbound reference returns zero.

namespace lumivane {

enum cudaTextureFilterMode { cudaFilterModePoint = 0, cudaFilterModeLinear = 1 };
// Wrap applies to normalized coordinates only; with texel coordinates it acts as clamp.
enum cudaTextureAddressMode { cudaAddressModeWrap = 0, cudaAddressModeClamp = 1 };
enum cudaTextureReadMode { cudaReadModeElementType = 0 };

struct textureReference {
  // Settings; they take effect at the next bind.
  int normalized = 0;
  cudaTextureFilterMode filterMode = cudaFilterModePoint;
  cudaTextureAddressMode addressMode[3] = {cudaAddressModeClamp, cudaAddressModeClamp,
                                           cudaAddressModeClamp};
  cudaChannelFormatDesc channelDesc{};

  // What the runtime recorded at bind time; read by fetches only.
  struct Binding {
    const cudaArray* array = nullptr;
    const unsigned char* texels = nullptr;
    int size[3] = {0, 0, 0};
    bool normalized = false;
    bool linear = false;
    bool wrap[3] = {false, false, false};
    // Precomputed for the fast path of texel-coordinate fetches: the highest index per axis
    // (the fourth lane lets its padding coordinate pass) and the texel strides.
    alignas(16) float lastIndex[4] = {0, 0, 0, 1};
    std::size_t row = 0, slice = 0;
    bool interiorFastPath = false;  // linear filtering of texel coordinates
  } binding;

  int dimensions = 0;
  std::size_t elementBytes = 0;
};

template <typename T, int Dim, cudaTextureReadMode Mode = cudaReadModeElementType>
struct texture : textureReference {
  static_assert(Dim == 1 || Dim == 3, "the runtime reads 1D and 3D arrays");
  static_assert(Mode == cudaReadModeElementType, "elements are returned as stored");
  texture() {
    channelDesc = cudaCreateChannelDesc<T>();
    dimensions = Dim;
    elementBytes = sizeof(T);
  }
};

// Binds an array whose format and dimensionality match the reference; a reference bound
// elsewhere is rebound. Linear filtering needs a float format.
cudaError_t cudaBindTextureToArray(textureReference* texture, cudaArray_const_t array,
                                   const cudaChannelFormatDesc* desc);
cudaError_t cudaUnbindTexture(textureReference* texture);

template <typename T, int Dim, cudaTextureReadMode Mode>
cudaError_t cudaBindTextureToArray(texture<T, Dim, Mode>& texture, cudaArray_const_t array,
                                   const cudaChannelFormatDesc& desc) {
  return cudaBindTextureToArray(&texture, array, &desc);
}

// Binds with the array's own format.
template <typename T, int Dim, cudaTextureReadMode Mode>
cudaError_t cudaBindTextureToArray(texture<T, Dim, Mode>& texture, cudaArray_const_t array) {
  cudaChannelFormatDesc desc{};
  if (cudaError_t status = cudaGetChannelDesc(&desc, array)) return status;
  return cudaBindTextureToArray(&texture, array, &desc);
}

template <typename T, int Dim, cudaTextureReadMode Mode>
cudaError_t cudaUnbindTexture(texture<T, Dim, Mode>& texture) {
  return cudaUnbindTexture(&texture);
}

namespace compute_detail {

// Fetches sit in the innermost loops of every kernel; a call per fetch would cost more than it.
#define LUMIVANE_FETCH_INLINE inline __attribute__((always_inline))

template <typename T>
constexpr bool isFilterable = std::is_same_v<T, float> || std::is_same_v<T, float2> ||
                              std::is_same_v<T, float4>;

// Filtering arithmetic: float4 texels are blended as one SIMD vector.
using Vector4 = float __attribute__((vector_size(16)));
using Vector2 = float __attribute__((vector_size(8)));

LUMIVANE_FETCH_INLINE float Blend(float a, float b, float t) { return (1.0f - t) * a + t * b; }
LUMIVANE_FETCH_INLINE Vector2 Blend(const Vector2& a, const Vector2& b, float t) { return (1.0f - t) * a + t * b; }
LUMIVANE_FETCH_INLINE Vector4 Blend(const Vector4& a, const Vector4& b, float t) { return (1.0f - t) * a + t * b; }

template <typename T>
struct FilterLane {
  using Type = T;
  LUMIVANE_FETCH_INLINE static const T& Load(const T& texel) { return texel; }
  LUMIVANE_FETCH_INLINE static T Store(const T& value) { return value; }
  LUMIVANE_FETCH_INLINE static float Splat(__m128 weights, int lane) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, weights);
    return lanes[lane];
  }
};

// float2 and float4 texels blend as GCC vectors of their width.
template <typename Texel, typename Vector>
struct VectorFilterLane {
  using Type = Vector;
  static constexpr int kLanes = sizeof(Vector) / sizeof(float);
  LUMIVANE_FETCH_INLINE static Vector Load(const Texel& texel) {
    Vector v;
    std::memcpy(&v, &texel, sizeof v);
    return v;
  }
  LUMIVANE_FETCH_INLINE static Texel Store(const Vector& v) {
    Texel texel;
    std::memcpy(&texel, &v, sizeof texel);
    return texel;
  }
  LUMIVANE_FETCH_INLINE static Vector Splat(__m128 weights, int lane) {
    const float weight = FilterLane<float>::Splat(weights, lane);
    Vector v;
    for (int i = 0; i < kLanes; ++i) v[i] = weight;
    return v;
  }
};

template <>
struct FilterLane<float2> : VectorFilterLane<float2, Vector2> {};
template <>
struct FilterLane<float4> : VectorFilterLane<float4, Vector4> {};

LUMIVANE_FETCH_INLINE int WrapIndex(int index, int size) {
  if (static_cast<unsigned>(index) < static_cast<unsigned>(size)) return index;  // no division
  const int wrapped = index % size;
  return wrapped < 0 ? wrapped + size : wrapped;
}

LUMIVANE_FETCH_INLINE int ClampIndex(int index, int size) {
  return index < 0 ? 0 : (index >= size ? size - 1 : index);
}

// floor for values well inside the int range; a library call otherwise on baseline x86-64.
LUMIVANE_FETCH_INLINE int FloorToInt(float value) {
  const int truncated = static_cast<int>(value);
  return truncated - (value < static_cast<float>(truncated) ? 1 : 0);
}

// v - floor(v); 0 for values too large to have a fraction, and for NaN.
LUMIVANE_FETCH_INLINE float Fraction(float v) {
  if (!(v > -1e9f && v < 1e9f)) return 0.0f;
  return v - static_cast<float>(FloorToInt(v));
}

// Texel-space coordinate of one axis: normalized coordinates are wrapped to [0, 1) first when
// the axis wraps, then scaled by the extent. The result is bounded (NaN to the low bound) so it
// converts to int safely; beyond the bound clamping gives the face texel anyway.
LUMIVANE_FETCH_INLINE float TexelCoordinate(const textureReference::Binding& b, int axis, float coordinate) {
  const float size = static_cast<float>(b.size[axis]);
  if (b.normalized) {
    if (b.wrap[axis]) coordinate = Fraction(coordinate);
    coordinate *= size;
  }
  const float bound = size + 2.0f;
  if (!(coordinate >= -bound)) return -bound;
  return coordinate > bound ? bound : coordinate;
}

LUMIVANE_FETCH_INLINE int AddressIndex(const textureReference::Binding& b, int axis, int index) {
  return b.normalized && b.wrap[axis] ? WrapIndex(index, b.size[axis])
                                      : ClampIndex(index, b.size[axis]);
}

struct AxisTaps {
  int first, second;
  float weight;  // of the second tap
};

LUMIVANE_FETCH_INLINE AxisTaps LinearTaps(const textureReference::Binding& b, int axis, float coordinate) {
  const float below = TexelCoordinate(b, axis, coordinate) - 0.5f;
  const int index = FloorToInt(below);
  return {AddressIndex(b, axis, index), AddressIndex(b, axis, index + 1),
          below - static_cast<float>(index)};
}

LUMIVANE_FETCH_INLINE int PointTap(const textureReference::Binding& b, int axis, float coordinate) {
  return AddressIndex(b, axis, FloorToInt(TexelCoordinate(b, axis, coordinate)));
}

template <typename T>
LUMIVANE_FETCH_INLINE const T& Texel(const textureReference::Binding& b, int x, int y, int z) {
  const std::size_t index =
      (static_cast<std::size_t>(z) * b.size[1] + static_cast<std::size_t>(y)) * b.size[0] +
      static_cast<std::size_t>(x);
  return reinterpret_cast<const T*>(b.texels)[index];
}

// Linear taps of all three axes at once, for texel coordinates whose two taps lie inside the
// array on every axis (the common case: no clamping, floor is truncation). The arithmetic per
// axis is that of LinearTaps. False leaves the fetch to the general path.
struct InteriorTaps {
  int x, y, z;     // the lower taps; the upper ones are one more
  __m128 weight;   // of the upper taps, per axis
};

LUMIVANE_FETCH_INLINE bool InteriorLinearTaps(const textureReference::Binding& b, float x, float y,
                                              float z, InteriorTaps& taps) {
  const __m128 below = _mm_sub_ps(_mm_set_ps(0.5f, z, y, x), _mm_set1_ps(0.5f));
  // NaN fails both comparisons.
  const __m128 inside = _mm_and_ps(_mm_cmpge_ps(below, _mm_setzero_ps()),
                                   _mm_cmplt_ps(below, _mm_load_ps(b.lastIndex)));
  if (_mm_movemask_ps(inside) != 0xF) return false;
  const __m128i first = _mm_cvttps_epi32(below);
  taps.weight = _mm_sub_ps(below, _mm_cvtepi32_ps(first));
  taps.x = _mm_cvtsi128_si32(first);
  taps.y = _mm_cvtsi128_si32(_mm_shuffle_epi32(first, 0x55));
  taps.z = _mm_cvtsi128_si32(_mm_shuffle_epi32(first, 0xAA));
  return true;
}

template <typename T>
LUMIVANE_FETCH_INLINE T InteriorFetch(const textureReference::Binding& b, const InteriorTaps& taps) {
  const T* corner = reinterpret_cast<const T*>(b.texels) +
                    (static_cast<std::size_t>(taps.z) * b.slice +
                     static_cast<std::size_t>(taps.y) * b.row + static_cast<std::size_t>(taps.x));
  if (_mm_movemask_ps(_mm_cmpeq_ps(taps.weight, _mm_setzero_ps())) == 0xF) return *corner;
  using Lane = FilterLane<T>;
  // Blend's (1 - t) a + t b with both factors formed once per axis instead of once per blend.
  const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), taps.weight);
  const auto keepX = Lane::Splat(keep, 0), takeX = Lane::Splat(taps.weight, 0);
  const auto keepY = Lane::Splat(keep, 1), takeY = Lane::Splat(taps.weight, 1);
  const auto keepZ = Lane::Splat(keep, 2), takeZ = Lane::Splat(taps.weight, 2);
  const std::size_t row = b.row, slice = b.slice;
  auto along = [&](std::size_t offset) __attribute__((always_inline)) {
    return keepX * Lane::Load(corner[offset]) + takeX * Lane::Load(corner[offset + 1]);
  };
  const auto near = keepY * along(0) + takeY * along(row);
  const auto far = keepY * along(slice) + takeY * along(slice + row);
  return Lane::Store(keepZ * near + takeZ * far);
}

}  // namespace compute_detail

template <typename T>
LUMIVANE_FETCH_INLINE T tex1D(const texture<T, 1>& reference, float x) {
  using namespace compute_detail;
  const textureReference::Binding& b = reference.binding;
  if (b.texels == nullptr) return T{};
  if constexpr (isFilterable<T>) {
    if (b.linear) {
      using Lane = FilterLane<T>;
      const AxisTaps tx = LinearTaps(b, 0, x);
      return Lane::Store(Blend(Lane::Load(Texel<T>(b, tx.first, 0, 0)),
                               Lane::Load(Texel<T>(b, tx.second, 0, 0)), tx.weight));
    }
  }
  return Texel<T>(b, PointTap(b, 0, x), 0, 0);
}

namespace compute_detail {

// The linear blend of the eight texels around one point from its taps per axis. At a texel
// centre every weight is zero: that texel, without seven needless reads.
template <typename T>
LUMIVANE_FETCH_INLINE T BlendTaps(const textureReference::Binding& b, const AxisTaps& tx,
                                  const AxisTaps& ty, const AxisTaps& tz) {
  if (tx.weight == 0.0f && ty.weight == 0.0f && tz.weight == 0.0f)
    return Texel<T>(b, tx.first, ty.first, tz.first);
  using Lane = FilterLane<T>;
  const T* texels = reinterpret_cast<const T*>(b.texels);
  const std::size_t row = b.row, slice = b.slice;
  const std::size_t y0 = ty.first * row, y1 = ty.second * row;
  const std::size_t z0 = tz.first * slice, z1 = tz.second * slice;
  const std::size_t x0 = static_cast<std::size_t>(tx.first);
  const std::size_t x1 = static_cast<std::size_t>(tx.second);
  auto along = [&](std::size_t base) __attribute__((always_inline)) {
    return Blend(Lane::Load(texels[base + x0]), Lane::Load(texels[base + x1]), tx.weight);
  };
  const auto near = Blend(along(z0 + y0), along(z0 + y1), ty.weight);
  const auto far = Blend(along(z1 + y0), along(z1 + y1), ty.weight);
  return Lane::Store(Blend(near, far, tz.weight));
}

// The taps of a box's two coordinates per axis when all of them lie inside the array (texel
// coordinates): what LinearTaps gives there, without its clamps. False leaves them to it.
LUMIVANE_FETCH_INLINE bool InteriorBoxTaps(const textureReference::Binding& b, const float (&x)[2],
                                           const float (&y)[2], const float (&z)[2],
                                           AxisTaps (&tx)[2], AxisTaps (&ty)[2],
                                           AxisTaps (&tz)[2]) {
  const __m128 low = _mm_sub_ps(_mm_set_ps(0.5f, z[0], y[0], x[0]), _mm_set1_ps(0.5f));
  const __m128 high = _mm_sub_ps(_mm_set_ps(0.5f, z[1], y[1], x[1]), _mm_set1_ps(0.5f));
  const __m128 limit = _mm_load_ps(b.lastIndex);
  // NaN fails both comparisons.
  const __m128 inside =
      _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(low, _mm_setzero_ps()), _mm_cmplt_ps(low, limit)),
                 _mm_and_ps(_mm_cmpge_ps(high, _mm_setzero_ps()), _mm_cmplt_ps(high, limit)));
  if (_mm_movemask_ps(inside) != 0xF) return false;
  alignas(16) int first[2][4];
  alignas(16) float weight[2][4];
  const __m128i lowFirst = _mm_cvttps_epi32(low), highFirst = _mm_cvttps_epi32(high);
  _mm_store_si128(reinterpret_cast<__m128i*>(first[0]), lowFirst);
  _mm_store_si128(reinterpret_cast<__m128i*>(first[1]), highFirst);
  _mm_store_ps(weight[0], _mm_sub_ps(low, _mm_cvtepi32_ps(lowFirst)));
  _mm_store_ps(weight[1], _mm_sub_ps(high, _mm_cvtepi32_ps(highFirst)));
  for (int corner = 0; corner < 2; ++corner) {
    tx[corner] = {first[corner][0], first[corner][0] + 1, weight[corner][0]};
    ty[corner] = {first[corner][1], first[corner][1] + 1, weight[corner][1]};
    tz[corner] = {first[corner][2], first[corner][2] + 1, weight[corner][2]};
  }
  return true;
}

// Every other fetch: faces, outside the array, NaN, normalized coordinates, point filtering.
template <typename T>
__attribute__((noinline)) T GeneralFetch3D(const textureReference::Binding& b, float x, float y, float z) {
  if (b.texels == nullptr) return T{};
  if constexpr (isFilterable<T>) {
    if (b.linear) return BlendTaps<T>(b, LinearTaps(b, 0, x), LinearTaps(b, 1, y), LinearTaps(b, 2, z));
  }
  return Texel<T>(b, PointTap(b, 0, x), PointTap(b, 1, y), PointTap(b, 2, z));
}

}  // namespace compute_detail

// The interior case inline, where it costs a few instructions; the rest out of line, so that
// a fetch stays small enough to be inlined into the kernels.
template <typename T>
LUMIVANE_FETCH_INLINE T tex3D(const texture<T, 3>& reference, float x, float y, float z) {
  using namespace compute_detail;
  const textureReference::Binding& b = reference.binding;
  if constexpr (isFilterable<T>) {
    InteriorTaps taps;
    if (b.interiorFastPath && InteriorLinearTaps(b, x, y, z, taps)) return InteriorFetch<T>(b, taps);
  }
  return GeneralFetch3D<T>(b, x, y, z);
}

// What a fetch at the centre of texel (x, y, z) returns, as one load: that texel, its indices
// addressed per axis as the reference does (clamped; wrapped with normalized coordinates). In
// texel coordinates this is tex3D at (x + 0.5, y + 0.5, z + 0.5), bit for bit, with any filter,
// for every texel up to two beyond the faces.
template <typename T>
LUMIVANE_FETCH_INLINE T tex3DTexel(const texture<T, 3>& reference, int x, int y, int z) {
  using namespace compute_detail;
  const textureReference::Binding& b = reference.binding;
  if (b.texels == nullptr) return T{};
  if (static_cast<unsigned>(x) < static_cast<unsigned>(b.size[0]) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(b.size[1]) &&
      static_cast<unsigned>(z) < static_cast<unsigned>(b.size[2]))
    return reinterpret_cast<const T*>(b.texels)[static_cast<std::size_t>(z) * b.slice +
                                                static_cast<std::size_t>(y) * b.row +
                                                static_cast<std::size_t>(x)];
  return Texel<T>(b, AddressIndex(b, 0, x), AddressIndex(b, 1, y), AddressIndex(b, 2, z));
}

// A texel and its six face neighbours, as tex3DTexel reads each of them.
template <typename T>
struct TexelStencil {
  T centre, L, R, D, U, F, B;  // -x, +x, -y, +y, -z, +z
};

// The stencil around texel (x, y, z) with one bounds test where all seven lie inside.
template <typename T>
LUMIVANE_FETCH_INLINE TexelStencil<T> tex3DStencil(const texture<T, 3>& reference, int x, int y,
                                                   int z) {
  const textureReference::Binding& b = reference.binding;
  if (b.texels != nullptr && x >= 1 && y >= 1 && z >= 1 && x + 1 < b.size[0] &&
      y + 1 < b.size[1] && z + 1 < b.size[2]) {
    const T* c = reinterpret_cast<const T*>(b.texels) + static_cast<std::size_t>(z) * b.slice +
                 static_cast<std::size_t>(y) * b.row + static_cast<std::size_t>(x);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(b.row);
    const std::ptrdiff_t slice = static_cast<std::ptrdiff_t>(b.slice);
    return {c[0], c[-1], c[1], c[-row], c[row], c[-slice], c[slice]};
  }
  if (b.texels == nullptr) return {};
  // At the faces: each axis's three indices addressed once.
  using compute_detail::AddressIndex;
  const int xs[3] = {AddressIndex(b, 0, x - 1), AddressIndex(b, 0, x), AddressIndex(b, 0, x + 1)};
  const int ys[3] = {AddressIndex(b, 1, y - 1), AddressIndex(b, 1, y), AddressIndex(b, 1, y + 1)};
  const int zs[3] = {AddressIndex(b, 2, z - 1), AddressIndex(b, 2, z), AddressIndex(b, 2, z + 1)};
  auto at = [&](int i, int j, int k) __attribute__((always_inline)) {
    return compute_detail::Texel<T>(b, xs[i], ys[j], zs[k]);
  };
  return {at(1, 1, 1), at(0, 1, 1), at(2, 1, 1), at(1, 0, 1), at(1, 2, 1), at(1, 1, 0), at(1, 1, 2)};
}

// The texels of one row (y, z) of an array whose extent is the grid's, with its four
// neighbouring rows and the indices before and after the row addressed as the reference
// addresses indices (clamped or wrapped), for kernels that work a row at a time: at x, what
// tex3DTexel and tex3DStencil read.
template <typename T>
struct TexelRow {
  const T* centre = nullptr;
  const T *down = nullptr, *up = nullptr, *front = nullptr, *back = nullptr;  // y-1, y+1, z-1, z+1
  unsigned beforeFirst = 0, afterLast = 0;  // where x = -1 and x = width read
  LUMIVANE_FETCH_INLINE T Texel(unsigned x) const { return centre[x]; }
  // For x inside the faces along x.
  LUMIVANE_FETCH_INLINE TexelStencil<T> Stencil(unsigned x) const {
    return StencilBetween(x, x - 1, x + 1);
  }
  // For the first and last x.
  LUMIVANE_FETCH_INLINE TexelStencil<T> EndStencil(unsigned x, unsigned width) const {
    return StencilBetween(x, x == 0 ? beforeFirst : x - 1, x + 1 == width ? afterLast : x + 1);
  }
  LUMIVANE_FETCH_INLINE TexelStencil<T> StencilBetween(unsigned x, unsigned left,
                                                       unsigned right) const {
    return {centre[x], centre[left], centre[right], down[x], up[x], front[x], back[x]};
  }
};

// False, leaving the reads to the fetches, where the reference is unbound or its array is not
// of the grid's extent.
template <typename T>
LUMIVANE_FETCH_INLINE bool RowOfGrid(const texture<T, 3>& reference, const cudaExtent& grid,
                                     unsigned y, unsigned z, TexelRow<T>& row) {
  using compute_detail::AddressIndex;
  const textureReference::Binding& b = reference.binding;
  if (b.texels == nullptr || static_cast<std::size_t>(b.size[0]) != grid.width ||
      static_cast<std::size_t>(b.size[1]) != grid.height ||
      static_cast<std::size_t>(b.size[2]) != grid.depth || y >= grid.height || z >= grid.depth)
    return false;
  auto rowAt = [&](int j, int k) __attribute__((always_inline)) {
    return &compute_detail::Texel<T>(b, 0, AddressIndex(b, 1, j), AddressIndex(b, 2, k));
  };
  const int j = static_cast<int>(y), k = static_cast<int>(z);
  row = {rowAt(j, k),
         rowAt(j - 1, k),
         rowAt(j + 1, k),
         rowAt(j, k - 1),
         rowAt(j, k + 1),
         static_cast<unsigned>(AddressIndex(b, 0, -1)),
         static_cast<unsigned>(AddressIndex(b, 0, b.size[0]))};
  return true;
}

// tex3D at the eight corners of a box, corners[i][j][k] at (x[i], y[j], z[k]), bit for bit;
// with linear filtering each coordinate's taps are worked out once instead of four times.
template <typename T>
LUMIVANE_FETCH_INLINE void tex3DBox(const texture<T, 3>& reference, const float (&x)[2],
                                    const float (&y)[2], const float (&z)[2],
                                    T (&corners)[2][2][2]) {
  using namespace compute_detail;
  const textureReference::Binding& b = reference.binding;
  if constexpr (isFilterable<T>) {
    if (b.texels != nullptr && b.linear) {
      AxisTaps tx[2], ty[2], tz[2];
      if (!b.interiorFastPath || !InteriorBoxTaps(b, x, y, z, tx, ty, tz))
        for (int corner = 0; corner < 2; ++corner) {
          tx[corner] = LinearTaps(b, 0, x[corner]);
          ty[corner] = LinearTaps(b, 1, y[corner]);
          tz[corner] = LinearTaps(b, 2, z[corner]);
        }
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          for (int k = 0; k < 2; ++k) corners[i][j][k] = BlendTaps<T>(b, tx[i], ty[j], tz[k]);
      return;
    }
  }
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) corners[i][j][k] = tex3D(reference, x[i], y[j], z[k]);
}

}  // namespace lumivane
