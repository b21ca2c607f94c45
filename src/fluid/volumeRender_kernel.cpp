#include "fluid/volumeRender_kernel.h"

#include <algorithm>
#include <cmath>

#include "fluid/CentreCubicRow.h"
#include "fluid/Cuda.h"
#include "fluid/PointCubicLanes.h"

namespace lumivane {

texture<float4, 3> vel_tex;
texture<float, 3> dens_tex;
texture<float, 3> pres_tex;
texture<float, 3> presSwap_tex;
texture<float, 3> div_tex;
texture<float4, 3> obs_tex;
texture<float4, 3> obsVel_tex;
texture<float4, 3> vort_tex;
texture<float4, 3> phi_tex;
texture<float4, 3> phi1_tex;
texture<float4, 3> phiBar_tex;
texture<float, 3> phiDens_tex;
texture<float, 3> phi1Dens_tex;
texture<float, 3> phiBarDens_tex;
texture<float4, 1> tex_hg;

std::array<textureReference*, 14> FieldTextures() {
  return {&vel_tex,  &dens_tex,   &pres_tex,    &presSwap_tex, &div_tex,
          &obs_tex,  &obsVel_tex, &vort_tex,    &phi_tex,      &phi1_tex,
          &phiBar_tex, &phiDens_tex, &phi1Dens_tex, &phiBarDens_tex};
}

namespace {

// Kernel code is inlined into the launch's cell loop whatever the optimiser's size budget, as a
// GPU compiler inlines device functions.
#define LUMIVANE_KERNEL_INLINE inline __attribute__((always_inline))
#define LUMIVANE_KERNEL_LAMBDA __attribute__((always_inline))

// A fetch at a cell centre, or a whole number of cells from it, returns one texel: read it
// directly.
template <typename T>
LUMIVANE_KERNEL_INLINE T FetchAt(const texture<T, 3>& field, const GridCell& cell) {
  return tex3DTexel(field, static_cast<int>(cell.x), static_cast<int>(cell.y),
                    static_cast<int>(cell.z));
}

// The cell's texel and those of its face neighbours L, R, D, U, F, B.
template <typename T>
LUMIVANE_KERNEL_INLINE TexelStencil<T> StencilAt(const texture<T, 3>& field, const GridCell& cell) {
  return tex3DStencil(field, static_cast<int>(cell.x), static_cast<int>(cell.y),
                      static_cast<int>(cell.z));
}

LUMIVANE_KERNEL_INLINE bool IsObstacle(const float4& obstacle) { return obstacle.x > 0.0f; }

LUMIVANE_KERNEL_INLINE float Lerp(float a, float b, float t) { return a + t * (b - a); }

LUMIVANE_KERNEL_INLINE float4 Lerp(const float4& a, const float4& b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
}

template <typename T>
LUMIVANE_KERNEL_INLINE T CubicSampleOf(const texture<T, 3>& field, float3 p) {
  const float4 hx = tex1D(tex_hg, p.x - 0.5f);
  const float4 hy = tex1D(tex_hg, p.y - 0.5f);
  const float4 hz = tex1D(tex_hg, p.z - 0.5f);
  const float x[2] = {p.x - hx.x, p.x + hx.y};
  const float y[2] = {p.y - hy.x, p.y + hy.y};
  const float z[2] = {p.z - hz.x, p.z + hz.y};
  T corners[2][2][2];
  tex3DBox(field, x, y, z, corners);
  auto alongZ = [&](int i, int j) LUMIVANE_KERNEL_LAMBDA {
    return Lerp(corners[i][j][0], corners[i][j][1], hz.w);
  };
  auto alongY = [&](int i)
                    LUMIVANE_KERNEL_LAMBDA { return Lerp(alongZ(i, 0), alongZ(i, 1), hy.w); };
  return Lerp(alongY(0), alongY(1), hx.w);
}

// Where a kernel takes a cubic sample at its cell centre from: sampled there, as the kernels
// written for a GPU do, or read from a field that a launch of centre samples filled, the same
// values, for the smoke step's kernels that share the one velocity field's samples and for the
// row-wise sampling of a whole row of centres at once.
template <const auto& Field>
struct SampledAtCentre {
  LUMIVANE_KERNEL_INLINE auto operator()(const GridCell& cell) const {
    return CubicSampleOf(Field, cell.centre);
  }
};
template <typename T>
struct StoredAtCentre {
  const T* samples;
  LUMIVANE_KERNEL_INLINE T operator()(const GridCell& cell) const { return samples[cell.idx]; }
};

// The departure point of the cell centre c: one step back along the velocity v cubic-sampled
// there, converted from world units to cells.
LUMIVANE_KERNEL_INLINE float3 BackTrace(float4 v, float3 c, float timestep, float3 invGridSize,
                                        const cudaExtent& res) {
  const float dx = static_cast<float>(res.width) * invGridSize.x * timestep * v.x;
  const float dy = static_cast<float>(res.height) * invGridSize.y * timestep * v.y;
  const float dz = static_cast<float>(res.depth) * invGridSize.z * timestep * v.z;
  return {c.x - dx, c.y - dy, c.z - dz};
}

// The point rounded to a multiple of 1/W per axis (in texel units, so finer than a cell).
LUMIVANE_KERNEL_INLINE float3 Snap(float3 p, const cudaExtent& res) {
  const float w = static_cast<float>(res.width);
  const float h = static_cast<float>(res.height);
  const float d = static_cast<float>(res.depth);
  return {std::floor(w * p.x + 0.5f) / w, std::floor(h * p.y + 0.5f) / h,
          std::floor(d * p.z + 0.5f) / d};
}

// fmin and fmax as the C library gives them; the library call only when a NaN takes part (a
// comparison and a select otherwise, the x86-64 library's own minss and maxss: of two equal
// values, such as -0 and +0, the second).
LUMIVANE_KERNEL_INLINE float Min(float a, float b) {
  if (__builtin_expect(a != a || b != b, 0)) return std::fmin(a, b);
  return a < b ? a : b;
}
LUMIVANE_KERNEL_INLINE float Max(float a, float b) {
  if (__builtin_expect(a != a || b != b, 0)) return std::fmax(a, b);
  return a > b ? a : b;
}
LUMIVANE_KERNEL_INLINE float4 Min(const float4& a, const float4& b) {
  return {Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z), Min(a.w, b.w)};
}
LUMIVANE_KERNEL_INLINE float4 Max(const float4& a, const float4& b) {
  return {Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z), Max(a.w, b.w)};
}

LUMIVANE_KERNEL_INLINE float Correct(float phi1, float phi, float phiBar) {
  return phi1 + 0.5f * (phi - phiBar);
}
LUMIVANE_KERNEL_INLINE float4 Correct(const float4& phi1, const float4& phi, const float4& phiBar) {
  return {Correct(phi1.x, phi.x, phiBar.x), Correct(phi1.y, phi.y, phiBar.y),
          Correct(phi1.z, phi.z, phiBar.z), Correct(phi1.w, phi.w, phiBar.w)};
}

// The MacCormack step shared by velocity and density: the corrected value at the snapped
// departure point, limited to the range of phi around it. v is the velocity's, phiAtCentre
// phi's and phiBarAtCentre phiBar's cubic sample at the cell centre c.
template <typename T>
LUMIVANE_KERNEL_INLINE T MacCormack(const texture<T, 3>& phi, const texture<T, 3>& phi1, float4 v,
                                    T phiAtCentre, T phiBarAtCentre, float3 c, float timestep,
                                    float3 invGridSize, const cudaExtent& res) {
  const float3 q = Snap(BackTrace(v, c, timestep, invGridSize, res), res);
  const float x[2] = {q.x - invGridSize.x, q.x + invGridSize.x};
  const float y[2] = {q.y - invGridSize.y, q.y + invGridSize.y};
  const float z[2] = {q.z - invGridSize.z, q.z + invGridSize.z};
  T samples[2][2][2];
  tex3DBox(phi, x, y, z, samples);
  T mn = samples[0][0][0], mx = samples[0][0][0];
  for (int i = 0; i < 2; ++i)  // x outermost, then y, then z: the order of the minima
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        mn = Min(mn, samples[i][j][k]);
        mx = Max(mx, samples[i][j][k]);
      }
  const T r = Correct(CubicSampleOf(phi1, q), phiAtCentre, phiBarAtCentre);
  return Max(mn, Min(r, mx));
}

LUMIVANE_KERNEL_INLINE float SquaredDistance(float3 position, const GridCell& cell) {
  const float dx = position.x - static_cast<float>(cell.x);
  const float dy = position.y - static_cast<float>(cell.y);
  const float dz = position.z - static_cast<float>(cell.z);
  return dx * dx + dy * dy + dz * dz;
}

// e^x. Below ln 2^-150 it rounds to +0, which the C library returns through its slow
// underflow path (errno): most cells of a grid lie that far from an emitter.
LUMIVANE_KERNEL_INLINE float Exp(float x) { return x < -104.0f ? 0.0f : std::exp(x); }

LUMIVANE_KERNEL_INLINE bool OnFace(const GridCell& cell, const cudaExtent& res) {
  return cell.x == 0 || cell.x == res.width - 1 || cell.y == 0 || cell.y == res.height - 1 ||
         cell.z == 0 || cell.z == res.depth - 1;
}

LUMIVANE_KERNEL_INLINE float VortexLength(const float4& w) {
  return std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
}

constexpr float confinementBias = 1.0f / 4096.0f;  // keeps the gradient from being zero

// A value per face neighbour: left, right, down, up, front, back.
template <typename T>
struct FaceNeighbours {
  T L, R, D, U, F, B;
};

// f of each face neighbour's texels, one from each stencil.
template <typename Function, typename... Texels>
LUMIVANE_KERNEL_INLINE auto FaceWise(Function f, const TexelStencil<Texels>&... stencils)
    -> FaceNeighbours<decltype(f(stencils.L...))> {
  return {f(stencils.L...), f(stencils.R...), f(stencils.D...),
          f(stencils.U...), f(stencils.F...), f(stencils.B...)};
}

// The velocity of each neighbour, or its obstacle velocity where it is an obstacle.
LUMIVANE_KERNEL_INLINE FaceNeighbours<float4> BoundaryVelocities(const GridCell& cell) {
  return FaceWise(
      [](const float4& obstacle, const float4& obstacleVelocity, const float4& velocity)
          LUMIVANE_KERNEL_LAMBDA { return IsObstacle(obstacle) ? obstacleVelocity : velocity; },
      StencilAt(obs_tex, cell), StencilAt(obsVel_tex, cell), StencilAt(vel_tex, cell));
}

// An advected value faded by the dissipation over one step.
LUMIVANE_KERNEL_INLINE float4 Faded(const float4& u, float density, float timestep) {
  const float k = 1.0f - density * timestep;
  return make_float4(k * u.x, k * u.y, k * u.z, k);
}
LUMIVANE_KERNEL_INLINE float Faded(float u, float density, float timestep) {
  return u * (1.0f - density * timestep);
}

// The kernel bodies: what the thread of one cell does.

template <typename Velocity = SampledAtCentre<vel_tex>>
LUMIVANE_KERNEL_INLINE void AdvectVelBody(const GridCell& cell, const cudaExtent& res, float4* vel,
                                          float timestep, float density, float3 invGridSize,
                                          Velocity velocity) {
  if (IsObstacle(FetchAt(obs_tex, cell))) {
    vel[cell.idx] = make_float4(0, 0, 0, 0);
    return;
  }
  const float3 departure = BackTrace(velocity(cell), cell.centre, timestep, invGridSize, res);
  vel[cell.idx] = Faded(CubicSampleOf(vel_tex, departure), density, timestep);
}

template <typename Velocity = SampledAtCentre<vel_tex>>
LUMIVANE_KERNEL_INLINE void AdvectDensityBody(const GridCell& cell, const cudaExtent& res,
                                              float* dens, float timestep, float density,
                                              float3 invGridSize, Velocity velocity) {
  if (IsObstacle(FetchAt(obs_tex, cell))) {
    dens[cell.idx] = 0.0f;
    return;
  }
  const float3 departure = BackTrace(velocity(cell), cell.centre, timestep, invGridSize, res);
  dens[cell.idx] = Faded(CubicSampleOf(dens_tex, departure), density, timestep);
}

// Phi's samples at the centres may come from elsewhere where phi holds the velocity itself.
template <typename Velocity = SampledAtCentre<vel_tex>, typename Phi = SampledAtCentre<phi_tex>,
          typename PhiBar = SampledAtCentre<phiBar_tex>>
LUMIVANE_KERNEL_INLINE void AdvectVelMacCormackBody(const GridCell& cell, const cudaExtent& res,
                                                    float4* vel, float timestep, float /*density*/,
                                                    float3 invGridSize, Velocity velocity,
                                                    Phi phi, PhiBar phiBar) {
  if (IsObstacle(FetchAt(obs_tex, cell))) {
    vel[cell.idx] = make_float4(0, 0, 0, 0);
    return;
  }
  vel[cell.idx] = MacCormack(phi_tex, phi1_tex, velocity(cell), phi(cell), phiBar(cell),
                             cell.centre, timestep, invGridSize, res);
}

template <typename Velocity = SampledAtCentre<vel_tex>, typename Phi = SampledAtCentre<phiDens_tex>,
          typename PhiBar = SampledAtCentre<phiBarDens_tex>>
LUMIVANE_KERNEL_INLINE void AdvectDensMacCormackBody(const GridCell& cell, const cudaExtent& res,
                                                     float* dens, float timestep, float /*density*/,
                                                     float3 invGridSize, Velocity velocity,
                                                     Phi phi, PhiBar phiBar) {
  if (IsObstacle(FetchAt(obs_tex, cell))) {
    dens[cell.idx] = 0.0f;
    return;
  }
  dens[cell.idx] = MacCormack(phiDens_tex, phi1Dens_tex, velocity(cell), phi(cell), phiBar(cell),
                              cell.centre, timestep, invGridSize, res);
}

LUMIVANE_KERNEL_INLINE void CreateBorderBody(const GridCell& cell, const cudaExtent& res,
                                             float4* obs, float4* obsVel) {
  obs[cell.idx] = make_float4(0, 0, 0, 0);
  obsVel[cell.idx] = make_float4(0, 0, 0, 0);
  if (OnFace(cell, res)) obs[cell.idx] = make_float4(1, 1, 1, 1);
}

LUMIVANE_KERNEL_INLINE void AddVelocityBody(const GridCell& cell, const cudaExtent& /*res*/,
                                            float4* vel, float strength, float radius,
                                            float3 position) {
  const float e = Exp(-SquaredDistance(position, cell) / radius);
  vel[cell.idx].x += strength * e;
  vel[cell.idx].y += strength * e;
}

LUMIVANE_KERNEL_INLINE void AddDensityBody(const GridCell& cell, const cudaExtent& /*res*/,
                                           float* dens, float timestep, float radius, float amount,
                                           float3 position) {
  const float e = Exp(-SquaredDistance(position, cell) / radius);
  dens[cell.idx] += 0.625f * e * (timestep * amount);
}

LUMIVANE_KERNEL_INLINE void AddDensityBuoyBody(const GridCell& cell, const cudaExtent& /*res*/,
                                               float4* vel, float timestep, float strength,
                                               float3 dir) {
  const float p = FetchAt(pres_tex, cell);
  const float d = FetchAt(dens_tex, cell);
  const float force = strength * (timestep * p);
  vel[cell.idx].x -= d * dir.x * force;
  vel[cell.idx].y -= d * dir.y * force;
  vel[cell.idx].z -= d * dir.z * force;
}

LUMIVANE_KERNEL_INLINE void VorticityBody(const GridCell& cell, const cudaExtent& /*res*/,
                                          float4* vort) {
  const auto [L, R, D, U, F, B] = BoundaryVelocities(cell);
  vort[cell.idx] =
      make_float4(0.5f * ((U.z - D.z) - (B.y - F.y)), 0.5f * ((B.x - F.x) - (R.z - L.z)),
                  0.5f * ((R.y - L.y) - (U.x - D.x)), 0.0f);
}

LUMIVANE_KERNEL_INLINE void ConfinementBody(const GridCell& cell, const cudaExtent& res,
                                            float4* conf, float timestep, float strength) {
  const TexelStencil<float4> vortex = StencilAt(vort_tex, cell);
  const float4 w = vortex.centre;
  const auto [wL, wR, wD, wU, wF, wB] = FaceWise(VortexLength, vortex);
  const float3 eta =
      make_float3(static_cast<float>(res.width) * (wR - wL) * 0.5f + confinementBias,
                  static_cast<float>(res.height) * (wU - wD) * 0.5f + confinementBias,
                  static_cast<float>(res.depth) * (wB - wF) * 0.5f + confinementBias);
  const float inverseLength = 1.0f / std::sqrt(eta.x * eta.x + eta.y * eta.y + eta.z * eta.z);
  const float3 N = make_float3(eta.x * inverseLength, eta.y * inverseLength, eta.z * inverseLength);
  conf[cell.idx].x += strength * (N.y * w.z - N.z * w.y) * timestep;
  conf[cell.idx].y += strength * (N.z * w.x - N.x * w.z) * timestep;
  conf[cell.idx].z += strength * (N.x * w.y - N.y * w.x) * timestep;
}

LUMIVANE_KERNEL_INLINE void DivergenceBody(const GridCell& cell, const cudaExtent& /*res*/,
                                           float* div) {
  const auto [L, R, D, U, F, B] = BoundaryVelocities(cell);
  div[cell.idx] = 0.5f * ((R.x - L.x) + (U.y - D.y) + (B.z - F.z));
}

// The pressure's new value from its stencil p, the obstacles' and the divergence.
LUMIVANE_KERNEL_INLINE float JacobiUpdate(const TexelStencil<float>& p,
                                          const TexelStencil<float4>& obstacles,
                                          float divergence) {
  const auto n =
      FaceWise([&](const float4& obstacle, float pressure)
                   LUMIVANE_KERNEL_LAMBDA { return IsObstacle(obstacle) ? p.centre : pressure; },
               obstacles, p);
  float s = n.L + n.R;
  s += n.D;
  s += n.U;
  s += n.F;
  s += n.B;
  s -= divergence;
  return s / 6.0f;
}

template <const texture<float, 3>& Pressure>
LUMIVANE_KERNEL_INLINE void JacobiBody(const GridCell& cell, const cudaExtent& /*res*/,
                                       float* pres) {
  pres[cell.idx] =
      JacobiUpdate(StencilAt(Pressure, cell), StencilAt(obs_tex, cell), FetchAt(div_tex, cell));
}

LUMIVANE_KERNEL_INLINE void ProjectionBody(const GridCell& cell, const cudaExtent& /*res*/,
                                           float4* vel) {
  const TexelStencil<float4> obs = StencilAt(obs_tex, cell);
  const TexelStencil<float4> obsVel = StencilAt(obsVel_tex, cell);
  const TexelStencil<float> p = StencilAt(pres_tex, cell);
  const float4 oC = obsVel.centre;
  const float pC = p.centre;
  float pL = p.L, pR = p.R, pD = p.D, pU = p.U, pF = p.F, pB = p.B;
  float3 vObs = make_float3(oC.x, oC.y, oC.z);
  float3 mask = make_float3(1, 1, 1);
  if (IsObstacle(obs.L)) {
    pL = pC;
    vObs.x = obsVel.L.x;
    mask.x = 0;
  }
  if (IsObstacle(obs.R)) {
    pR = pC;
    vObs.x = obsVel.R.x;
    mask.x = 0;
  }
  if (IsObstacle(obs.U)) {
    pU = pC;
    vObs.y = obsVel.U.y;
    mask.y = 0;
  }
  if (IsObstacle(obs.D)) {
    pD = pC;
    vObs.y = obsVel.D.y;
    mask.y = 0;
  }
  if (IsObstacle(obs.F)) {
    pF = pC;
    vObs.z = obsVel.F.z;
    mask.z = 0;
  }
  if (IsObstacle(obs.B)) {
    pB = pC;
    vObs.z = obsVel.B.z;
    mask.z = 0;
  }
  const float4 v = FetchAt(vel_tex, cell);
  vel[cell.idx] = make_float4(mask.x * (v.x - 0.5f * (pR - pL)) + vObs.x,
                              mask.y * (v.y - 0.5f * (pU - pD)) + vObs.y,
                              mask.z * (v.z - 0.5f * (pB - pF)) + vObs.z, oC.w + v.w);
}

LUMIVANE_KERNEL_INLINE void CopyDensBody(const GridCell& cell, const cudaExtent& /*res*/,
                                         float* vel) {
  vel[cell.idx] = FetchAt(dens_tex, cell);
}

// Row-wise forms for the CPU's row launch: the cells of a row at once, each with its body's
// arithmetic, with what the row's cells share worked out once.

// JacobiUpdate over the cells [begin, end) of a row, inside the faces along x.
LUMIVANE_KERNEL_INLINE void JacobiRun(const TexelRow<float>& p, const TexelRow<float4>& obstacles,
                                      const TexelRow<float>& divergence, unsigned begin,
                                      unsigned end, float* __restrict out) {
  for (unsigned x = begin; x < end; ++x)
    out[x] = JacobiUpdate(p.Stencil(x), obstacles.Stencil(x), divergence.Texel(x));
}

// JacobiBody over row (y, z), its stencils read as whole rows.
template <const texture<float, 3>& Pressure>
LUMIVANE_KERNEL_INLINE void JacobiRow(const cudaExtent& res, unsigned y, unsigned z, float* pres) {
  const auto width = static_cast<unsigned>(res.width);
  TexelRow<float> p, divergence;
  TexelRow<float4> obstacles;
  if (!RowOfGrid(Pressure, res, y, z, p) || !RowOfGrid(obs_tex, res, y, z, obstacles) ||
      !RowOfGrid(div_tex, res, y, z, divergence)) {
    for (unsigned x = 0; x < width; ++x) JacobiBody<Pressure>(MakeCell(res, x, y, z), res, pres);
    return;
  }
  float* out = pres + MakeCell(res, 0, y, z).idx;
  auto atEnd = [&](unsigned x) LUMIVANE_KERNEL_LAMBDA {
    out[x] = JacobiUpdate(p.EndStencil(x, width), obstacles.EndStencil(x, width),
                          divergence.Texel(x));
  };
  if (width == 0) return;
  atEnd(0);
  if (width >= 3) JacobiRun(p, obstacles, divergence, 1, width - 1, out);
  if (width >= 2) atEnd(width - 1);
}

// The field's cubic samples at the centres of the rows' cells, into samples.
template <typename T>
RowPiece CentreSampleRows(const texture<T, 3>& field, T* samples, const cudaExtent& res) {
  return [&field, samples, res](std::uint64_t begin, std::uint64_t end) {
    const auto width = static_cast<unsigned>(res.width);
    const compute_detail::CentreRowX x =
        compute_detail::MakeCentreRowX(field.binding, tex_hg, width, sizeof(T) / sizeof(float));
    auto row = [&](unsigned y, unsigned z) LUMIVANE_KERNEL_LAMBDA {
      auto sampleAt = [&](unsigned cell) LUMIVANE_KERNEL_LAMBDA {
        return CubicSampleOf(field, MakeCell(res, cell, y, z).centre);
      };
      CentreCubicRow(field, tex_hg, x, y, z, width, samples + MakeCell(res, 0, y, z).idx, sampleAt);
    };
    compute_detail::RunGridRows(begin, end, static_cast<unsigned>(res.height), row);
  };
}

// The advections over row (y, z), a block of cells at a time: the departure points' fetches and
// samples in lanes (PointCubicLanes), each cell whose fetches leave the interior by its body.
using compute_detail::kPointLanes;
using compute_detail::Lanes;

// block(cells, count) for the blocks of the row's cells, count <= kPointLanes of them; the
// block's lanes beyond count repeat its last cell.
template <typename Block>
LUMIVANE_KERNEL_INLINE void ForCellBlocks(const cudaExtent& res, unsigned y, unsigned z,
                                          Block block) {
  const auto width = static_cast<unsigned>(res.width);
  for (unsigned x = 0; x < width; x += kPointLanes) {
    const unsigned count = std::min<unsigned>(width - x, kPointLanes);
    GridCell cells[kPointLanes];
    for (unsigned l = 0; l < kPointLanes; ++l)
      cells[l] = MakeCell(res, x + std::min(l, count - 1), y, z);
    block(cells, count);
  }
}

// fmin and fmax as Min and Max give them, without a branch.
LUMIVANE_KERNEL_INLINE float LaneMin(float a, float b) {
  return b != b ? a : (a != a ? b : (a < b ? a : b));
}
LUMIVANE_KERNEL_INLINE float LaneMax(float a, float b) {
  return b != b ? a : (a != a ? b : (a > b ? a : b));
}
// Per component, as one SIMD vector.
LUMIVANE_KERNEL_INLINE float4 LaneMin(const float4& a, const float4& b) {
  using Lane = compute_detail::FilterLane<float4>;
  const auto u = Lane::Load(a), v = Lane::Load(b);
  return Lane::Store(v != v ? u : (u != u ? v : (u < v ? u : v)));
}
LUMIVANE_KERNEL_INLINE float4 LaneMax(const float4& a, const float4& b) {
  using Lane = compute_detail::FilterLane<float4>;
  const auto u = Lane::Load(a), v = Lane::Load(b);
  return Lane::Store(v != v ? u : (u != u ? v : (u > v ? u : v)));
}

// Writes value, or zero at an obstacle, where the lane's fetches stayed inside; elsewhere the
// cell's body does the whole work.
template <typename T, typename CellBody>
LUMIVANE_KERNEL_INLINE void WriteLanes(const GridCell (&cells)[kPointLanes], unsigned count,
                                       const Lanes<int>& inside, const Lanes<T>& value, T* out,
                                       CellBody cellBody) {
  for (unsigned l = 0; l < count; ++l) {
    if (!inside[l])
      cellBody(cells[l]);
    else
      out[cells[l].idx] = IsObstacle(FetchAt(obs_tex, cells[l])) ? T{} : value[l];
  }
}

// The semi-Lagrangian step of `field` along the velocity, faded.
template <typename T, typename Velocity, typename CellBody>
LUMIVANE_KERNEL_INLINE void AdvectRow(const texture<T, 3>& field, const cudaExtent& res,
                                      unsigned y, unsigned z, T* out, float timestep,
                                      float density, float3 invGridSize, Velocity velocity,
                                      CellBody cellBody) {
  const textureReference::Binding& sampled = field.binding;
  const textureReference::Binding& table = tex_hg.binding;
  const bool lanes = compute_detail::LaneFetchable(sampled) && compute_detail::LaneTable(table);
  ForCellBlocks(res, y, z, [&](const GridCell (&cells)[kPointLanes], unsigned count)
                               LUMIVANE_KERNEL_LAMBDA {
    Lanes<float> px, py, pz;
    Lanes<T> sample;
    Lanes<int> inside;
    for (int l = 0; l < kPointLanes; ++l) {
      const float3 p = BackTrace(velocity(cells[l]), cells[l].centre, timestep, invGridSize, res);
      px[l] = p.x;
      py[l] = p.y;
      pz[l] = p.z;
      inside[l] = lanes ? ~0 : 0;
    }
    if (lanes) {
      compute_detail::CubicLanes(sampled, table, px, py, pz, sample, inside);
      for (int l = 0; l < kPointLanes; ++l) sample[l] = Faded(sample[l], density, timestep);
    }
    WriteLanes(cells, count, inside, sample, out, cellBody);
  });
}

// MacCormack's corrected step of phi1, limited to the range of phi's box.
template <typename T, typename Velocity, typename Phi, typename PhiBar, typename CellBody>
LUMIVANE_KERNEL_INLINE void MacCormackRow(const texture<T, 3>& phi, const texture<T, 3>& phi1,
                                          const cudaExtent& res, unsigned y, unsigned z, T* out,
                                          float timestep, float3 invGridSize, Velocity velocity,
                                          Phi phiAtCentre, PhiBar phiBarAtCentre,
                                          CellBody cellBody) {
  const textureReference::Binding& box = phi.binding;
  const textureReference::Binding& sampled = phi1.binding;
  const textureReference::Binding& table = tex_hg.binding;
  const bool lanes = compute_detail::LaneFetchable(box) &&
                     compute_detail::LaneFetchable(sampled) && compute_detail::LaneTable(table);
  ForCellBlocks(res, y, z, [&](const GridCell (&cells)[kPointLanes], unsigned count)
                               LUMIVANE_KERNEL_LAMBDA {
    Lanes<float> qx, qy, qz, bx[2], by[2], bz[2];
    Lanes<T> corrected;
    Lanes<int> inside;
    for (int l = 0; l < kPointLanes; ++l) {
      const float3 q =
          Snap(BackTrace(velocity(cells[l]), cells[l].centre, timestep, invGridSize, res), res);
      qx[l] = q.x;
      qy[l] = q.y;
      qz[l] = q.z;
      bx[0][l] = q.x - invGridSize.x;
      bx[1][l] = q.x + invGridSize.x;
      by[0][l] = q.y - invGridSize.y;
      by[1][l] = q.y + invGridSize.y;
      bz[0][l] = q.z - invGridSize.z;
      bz[1][l] = q.z + invGridSize.z;
      inside[l] = lanes ? ~0 : 0;
    }
    if (lanes) {
      Lanes<T> samples[2][2][2], cubic;
      compute_detail::BoxLanes(box, bx, by, bz, samples, inside);
      compute_detail::CubicLanes(sampled, table, qx, qy, qz, cubic, inside);
      for (int l = 0; l < kPointLanes; ++l) {
        T mn = samples[0][0][0][l], mx = samples[0][0][0][l];
        for (int i = 0; i < 2; ++i)  // the order of MacCormack's minima
          for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
              mn = LaneMin(mn, samples[i][j][k][l]);
              mx = LaneMax(mx, samples[i][j][k][l]);
            }
        const T r = Correct(cubic[l], phiAtCentre(cells[l]), phiBarAtCentre(cells[l]));
        corrected[l] = LaneMax(mn, LaneMin(r, mx));
      }
    }
    WriteLanes(cells, count, inside, corrected, out, cellBody);
  });
}

}  // namespace

float CubicSample(const texture<float, 3>& field, float3 p) { return CubicSampleOf(field, p); }

float4 CubicSample(const texture<float4, 3>& field, float3 p) { return CubicSampleOf(field, p); }

void AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res,
               int bx) {
  RunOnThreadCell<AdvectVelBody<>>(res, bx, vel, timestep, density, invGridSize, SampledAtCentre<vel_tex>{});
}

void AdvectDensity(float* dens, float timestep, float density, float3 invGridSize, cudaExtent res,
                   int bx) {
  RunOnThreadCell<AdvectDensityBody<>>(res, bx, dens, timestep, density, invGridSize, SampledAtCentre<vel_tex>{});
}

void AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                         cudaExtent res, int bx) {
  RunOnThreadCell<AdvectVelMacCormackBody<>>(res, bx, vel, timestep, density, invGridSize,
                                             SampledAtCentre<vel_tex>{}, SampledAtCentre<phi_tex>{},
                                             SampledAtCentre<phiBar_tex>{});
}

void AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                          cudaExtent res, int bx) {
  RunOnThreadCell<AdvectDensMacCormackBody<>>(res, bx, dens, timestep, density, invGridSize,
                                              SampledAtCentre<vel_tex>{},
                                              SampledAtCentre<phiDens_tex>{},
                                              SampledAtCentre<phiBarDens_tex>{});
}

void CreateBorder(float4* obs, float4* obsVel, cudaExtent res, int bx) {
  RunOnThreadCell<CreateBorderBody>(res, bx, obs, obsVel);
}

void AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res,
                 int bx) {
  RunOnThreadCell<AddVelocityBody>(res, bx, vel, strength, radius, position);
}

void AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                cudaExtent res, int bx) {
  RunOnThreadCell<AddDensityBody>(res, bx, dens, timestep, radius, amount, position);
}

void AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res,
                    int bx) {
  RunOnThreadCell<AddDensityBuoyBody>(res, bx, vel, timestep, strength, dir);
}

void Vorticity(float4* vort, cudaExtent res, int bx) {
  RunOnThreadCell<VorticityBody>(res, bx, vort);
}

void Confinement(float4* conf, float timestep, float strength, cudaExtent res, int bx) {
  RunOnThreadCell<ConfinementBody>(res, bx, conf, timestep, strength);
}

void Divergence(float* div, cudaExtent res, int bx) {
  RunOnThreadCell<DivergenceBody>(res, bx, div);
}

void Jacobi(float* pres, cudaExtent res, int bx) { RunOnThreadCell<JacobiBody<pres_tex>>(res, bx, pres); }

void Projection(float4* vel, cudaExtent res, int bx) {
  RunOnThreadCell<ProjectionBody>(res, bx, vel);
}

void CopyDens(float* vel, cudaExtent res, int bx) { RunOnThreadCell<CopyDensBody>(res, bx, vel); }

namespace rows {

RowPiece AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res) {
  return CellKernelRows<AdvectVelBody<>>(res, vel, timestep, density, invGridSize, SampledAtCentre<vel_tex>{});
}

RowPiece AdvectDensity(float* dens, float timestep, float density, float3 invGridSize,
                       cudaExtent res) {
  return CellKernelRows<AdvectDensityBody<>>(res, dens, timestep, density, invGridSize, SampledAtCentre<vel_tex>{});
}

RowPiece AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                             cudaExtent res) {
  return CellKernelRows<AdvectVelMacCormackBody<>>(res, vel, timestep, density, invGridSize,
                                                   SampledAtCentre<vel_tex>{},
                                                   SampledAtCentre<phi_tex>{},
                                                   SampledAtCentre<phiBar_tex>{});
}

RowPiece AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                              cudaExtent res) {
  return CellKernelRows<AdvectDensMacCormackBody<>>(res, dens, timestep, density, invGridSize,
                                                    SampledAtCentre<vel_tex>{},
                                                    SampledAtCentre<phiDens_tex>{},
                                                    SampledAtCentre<phiBarDens_tex>{});
}

RowPiece CreateBorder(float4* obs, float4* obsVel, cudaExtent res) {
  return CellKernelRows<CreateBorderBody>(res, obs, obsVel);
}

RowPiece AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res) {
  return CellKernelRows<AddVelocityBody>(res, vel, strength, radius, position);
}

RowPiece AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                    cudaExtent res) {
  return CellKernelRows<AddDensityBody>(res, dens, timestep, radius, amount, position);
}

RowPiece AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res) {
  return CellKernelRows<AddDensityBuoyBody>(res, vel, timestep, strength, dir);
}

RowPiece Vorticity(float4* vort, cudaExtent res) { return CellKernelRows<VorticityBody>(res, vort); }

RowPiece Confinement(float4* conf, float timestep, float strength, cudaExtent res) {
  return CellKernelRows<ConfinementBody>(res, conf, timestep, strength);
}

RowPiece Divergence(float* div, cudaExtent res) { return CellKernelRows<DivergenceBody>(res, div); }

RowPiece Jacobi(float* pres, cudaExtent res) {
  return GridRows(res, [pres, res](unsigned y, unsigned z)
                           LUMIVANE_KERNEL_LAMBDA { JacobiRow<pres_tex>(res, y, z, pres); });
}

RowPiece JacobiFromSwap(float* pres, cudaExtent res) {
  return GridRows(res, [pres, res](unsigned y, unsigned z)
                           LUMIVANE_KERNEL_LAMBDA { JacobiRow<presSwap_tex>(res, y, z, pres); });
}

RowPiece Projection(float4* vel, cudaExtent res) {
  return CellKernelRows<ProjectionBody>(res, vel);
}

RowPiece CopyDens(float* vel, cudaExtent res) { return CellKernelRows<CopyDensBody>(res, vel); }

RowPiece CentreSamples(const texture<float4, 3>& field, float4* samples, cudaExtent res) {
  return CentreSampleRows(field, samples, res);
}

RowPiece CentreSamples(const texture<float, 3>& field, float* samples, cudaExtent res) {
  return CentreSampleRows(field, samples, res);
}

RowPiece AdvectVel(float4* vel, float timestep, float density, float3 invGridSize,
                   const float4* centreVelocity, cudaExtent res) {
  const StoredAtCentre<float4> velocity{centreVelocity};
  return GridRows(res, [=](unsigned y, unsigned z) LUMIVANE_KERNEL_LAMBDA {
    AdvectRow(vel_tex, res, y, z, vel, timestep, density, invGridSize, velocity,
              [&](const GridCell& cell) LUMIVANE_KERNEL_LAMBDA {
                AdvectVelBody(cell, res, vel, timestep, density, invGridSize, velocity);
              });
  });
}

RowPiece AdvectDensity(float* dens, float timestep, float density, float3 invGridSize,
                       const float4* centreVelocity, cudaExtent res) {
  const StoredAtCentre<float4> velocity{centreVelocity};
  return GridRows(res, [=](unsigned y, unsigned z) LUMIVANE_KERNEL_LAMBDA {
    AdvectRow(dens_tex, res, y, z, dens, timestep, density, invGridSize, velocity,
              [&](const GridCell& cell) LUMIVANE_KERNEL_LAMBDA {
                AdvectDensityBody(cell, res, dens, timestep, density, invGridSize, velocity);
              });
  });
}

RowPiece AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                             const float4* centreVelocity, const float4* centrePhiBar,
                             cudaExtent res) {
  const StoredAtCentre<float4> velocity{centreVelocity}, phiBar{centrePhiBar};
  return GridRows(res, [=](unsigned y, unsigned z) LUMIVANE_KERNEL_LAMBDA {
    MacCormackRow(phi_tex, phi1_tex, res, y, z, vel, timestep, invGridSize, velocity, velocity,
                  phiBar, [&](const GridCell& cell) LUMIVANE_KERNEL_LAMBDA {
                    AdvectVelMacCormackBody(cell, res, vel, timestep, density, invGridSize,
                                            velocity, velocity, phiBar);
                  });
  });
}

RowPiece AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                              const float4* centreVelocity, const float* centrePhi,
                              const float* centrePhiBar, cudaExtent res) {
  const StoredAtCentre<float4> velocity{centreVelocity};
  const StoredAtCentre<float> phi{centrePhi}, phiBar{centrePhiBar};
  return GridRows(res, [=](unsigned y, unsigned z) LUMIVANE_KERNEL_LAMBDA {
    MacCormackRow(phiDens_tex, phi1Dens_tex, res, y, z, dens, timestep, invGridSize, velocity,
                  phi, phiBar, [&](const GridCell& cell) LUMIVANE_KERNEL_LAMBDA {
                    AdvectDensMacCormackBody(cell, res, dens, timestep, density, invGridSize,
                                             velocity, phi, phiBar);
                  });
  });
}

}  // namespace rows

namespace launch {

void AdvectVel(float4* vel, float timestep, float density, float3 invGridSize, cudaExtent res) {
  LaunchRowPieces(res, {rows::AdvectVel(vel, timestep, density, invGridSize, res)});
}

void AdvectDensity(float* dens, float timestep, float density, float3 invGridSize, cudaExtent res) {
  LaunchRowPieces(res, {rows::AdvectDensity(dens, timestep, density, invGridSize, res)});
}

void AdvectVelMacCormack(float4* vel, float timestep, float density, float3 invGridSize,
                         cudaExtent res) {
  LaunchRowPieces(res, {rows::AdvectVelMacCormack(vel, timestep, density, invGridSize, res)});
}

void AdvectDensMacCormack(float* dens, float timestep, float density, float3 invGridSize,
                          cudaExtent res) {
  LaunchRowPieces(res, {rows::AdvectDensMacCormack(dens, timestep, density, invGridSize, res)});
}

void CreateBorder(float4* obs, float4* obsVel, cudaExtent res) {
  LaunchRowPieces(res, {rows::CreateBorder(obs, obsVel, res)});
}

void AddVelocity(float4* vel, float strength, float radius, float3 position, cudaExtent res) {
  LaunchRowPieces(res, {rows::AddVelocity(vel, strength, radius, position, res)});
}

void AddDensity(float* dens, float timestep, float radius, float amount, float3 position,
                cudaExtent res) {
  LaunchRowPieces(res, {rows::AddDensity(dens, timestep, radius, amount, position, res)});
}

void AddDensityBuoy(float4* vel, float timestep, float strength, float3 dir, cudaExtent res) {
  LaunchRowPieces(res, {rows::AddDensityBuoy(vel, timestep, strength, dir, res)});
}

void Vorticity(float4* vort, cudaExtent res) { LaunchRowPieces(res, {rows::Vorticity(vort, res)}); }

void Confinement(float4* conf, float timestep, float strength, cudaExtent res) {
  LaunchRowPieces(res, {rows::Confinement(conf, timestep, strength, res)});
}

void Divergence(float* div, cudaExtent res) { LaunchRowPieces(res, {rows::Divergence(div, res)}); }

void Jacobi(float* pres, cudaExtent res) { LaunchRowPieces(res, {rows::Jacobi(pres, res)}); }

void Projection(float4* vel, cudaExtent res) { LaunchRowPieces(res, {rows::Projection(vel, res)}); }

void CopyDens(float* vel, cudaExtent res) { LaunchRowPieces(res, {rows::CopyDens(vel, res)}); }

}  // namespace launch

}  // namespace lumivane
