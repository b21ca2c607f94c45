// The smoke kernels that the CPU launch runs a row at a time write what the kernels written for
// one cell write, bit for bit: at the faces, at grid widths too small for a row's inner run, and
// at widths that are no whole number of vectors. The fields hold a few infinities, which a fetch
// whose weights are all zero returns as they are and a blend with them would turn into NaN.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/Cuda.h"
#include "fluid/volumeRender_kernel.h"
#include "support/FluidTestTextures.h"

namespace lumivane {
namespace {

class RowKernels : public ::testing::TestWithParam<cudaExtent> {
 protected:
  void SetUp() override {
    res = GetParam();
    cells = res.width * res.height * res.depth;
    ConfigureTextures();
    arrays_.BindFilterTable();
    const std::vector<float4> velocity = Random<float4>();
    Bind(vel_tex, velocity);
    Bind(phi_tex, velocity);  // the step's phi is the velocity
    for (texture<float4, 3>* t : {&obsVel_tex, &phi1_tex, &phiBar_tex}) Bind(*t, Random<float4>());
    for (texture<float, 3>* t : {&dens_tex, &pres_tex, &presSwap_tex, &div_tex, &phiDens_tex,
                                 &phi1Dens_tex, &phiBarDens_tex})
      Bind(*t, Random<float>());
    std::vector<float4> obstacles = Random<float4>();
    for (std::size_t z = 0, i = 0; z < res.depth; ++z)
      for (std::size_t y = 0; y < res.height; ++y)
        for (std::size_t x = 0; x < res.width; ++x, ++i) {
          const bool face = x == 0 || y == 0 || z == 0 || x + 1 == res.width ||
                            y + 1 == res.height || z + 1 == res.depth;
          obstacles[i].x = face || obstacles[i].y > 2.0f ? 1.0f : 0.0f;
        }
    Bind(obs_tex, obstacles);
  }
  template <typename T>
  std::vector<T> Random() {
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    return FieldFrom<T>(cells, [&] {
      const float v = value(random_);
      return v > 2.9f ? std::numeric_limits<float>::infinity() : v;
    });
  }
  template <typename T>
  void Bind(texture<T, 3>& reference, const std::vector<T>& values) {
    arrays_.Bind(reference, values, res);
  }
  template <typename T>
  void ExpectSame(const char* name, const std::vector<T>& expected, const std::vector<T>& actual) {
    EXPECT_EQ(std::memcmp(expected.data(), actual.data(), cells * sizeof(T)), 0) << name;
  }
  template <typename T>
  void ExpectCentreSamples(const char* name, const texture<T, 3>& field) {
    std::vector<T> expected(cells), rows(cells);
    for (std::size_t z = 0, i = 0; z < res.depth; ++z)
      for (std::size_t y = 0; y < res.height; ++y)
        for (std::size_t x = 0; x < res.width; ++x, ++i)
          expected[i] = CubicSample(field, make_float3(x + 0.5f, y + 0.5f, z + 0.5f));
    LaunchRowPieces(res, {rows::CentreSamples(field, rows.data(), res)});
    ExpectSame(name, expected, rows);
  }

  cudaExtent res{};
  std::size_t cells = 0;
  std::mt19937 random_{11};
  BoundArrays arrays_;
};

TEST_P(RowKernels, CentreSamplesAreTheCubicSamplesAtTheCentres) {
  ExpectCentreSamples("velocity", vel_tex);
  ExpectCentreSamples("density", dens_tex);
}

TEST_P(RowKernels, JacobiSweepsWriteWhatTheCellKernelWrites) {
  const std::vector<float> start = Random<float>();
  std::vector<float> grid = start, fromPressure = start, fromSwap = start;
  LaunchGridKernel(Jacobi, res, grid.data());
  LaunchRowPieces(res, {rows::Jacobi(fromPressure.data(), res)});
  ExpectSame("Jacobi", grid, fromPressure);
  // The swap array holds other values: its sweep is the grid kernel's over them.
  const std::vector<float> swap = Random<float>();
  Bind(pres_tex, swap);
  Bind(presSwap_tex, swap);
  grid = start;
  LaunchGridKernel(Jacobi, res, grid.data());
  LaunchRowPieces(res, {rows::JacobiFromSwap(fromSwap.data(), res)});
  ExpectSame("JacobiFromSwap", grid, fromSwap);
}

// The semi-Lagrangian advections with the velocity's centre samples read from the row-wise
// samples, backwards and forwards.
TEST_P(RowKernels, AdvectionsFromStoredCentreSamplesAreTheCellKernels) {
  const float3 inv = make_float3(0.1f, 0.1f, 0.1f);
  std::vector<float4> centreVelocity(cells);
  LaunchRowPieces(res, {rows::CentreSamples(vel_tex, centreVelocity.data(), res)});
  for (const float timestep : {0.125f, -0.125f}) {
    std::vector<float4> velGrid(cells), velRows(cells);
    LaunchGridKernel(AdvectVel, res, velGrid.data(), timestep, 0.3f, inv);
    LaunchRowPieces(res, {rows::AdvectVel(velRows.data(), timestep, 0.3f, inv,
                                          centreVelocity.data(), res)});
    ExpectSame("AdvectVel", velGrid, velRows);
    std::vector<float> densGrid(cells), densRows(cells);
    LaunchGridKernel(AdvectDensity, res, densGrid.data(), timestep, 0.2f, inv);
    LaunchRowPieces(res, {rows::AdvectDensity(densRows.data(), timestep, 0.2f, inv,
                                              centreVelocity.data(), res)});
    ExpectSame("AdvectDensity", densGrid, densRows);
  }
}

// The MacCormack steps with every centre sample read from the row-wise samples.
TEST_P(RowKernels, MacCormackFromStoredCentreSamplesIsTheCellKernel) {
  const float3 inv = make_float3(0.1f, 0.1f, 0.1f);
  std::vector<float4> centreVelocity(cells), centreVelPhiBar(cells);
  std::vector<float> centreDensPhi(cells), centreDensPhiBar(cells);
  LaunchRowPieces(res, {rows::CentreSamples(vel_tex, centreVelocity.data(), res),
                        rows::CentreSamples(phiBar_tex, centreVelPhiBar.data(), res),
                        rows::CentreSamples(phiDens_tex, centreDensPhi.data(), res),
                        rows::CentreSamples(phiBarDens_tex, centreDensPhiBar.data(), res)});
  std::vector<float4> velGrid(cells), velRows(cells);
  LaunchGridKernel(AdvectVelMacCormack, res, velGrid.data(), 0.125f, 0.3f, inv);
  LaunchRowPieces(res, {rows::AdvectVelMacCormack(velRows.data(), 0.125f, 0.3f, inv,
                                                  centreVelocity.data(), centreVelPhiBar.data(),
                                                  res)});
  ExpectSame("AdvectVelMacCormack", velGrid, velRows);
  std::vector<float> densGrid(cells), densRows(cells);
  LaunchGridKernel(AdvectDensMacCormack, res, densGrid.data(), 0.125f, 0.2f, inv);
  LaunchRowPieces(res, {rows::AdvectDensMacCormack(densRows.data(), 0.125f, 0.2f, inv,
                                                   centreVelocity.data(), centreDensPhi.data(),
                                                   centreDensPhiBar.data(), res)});
  ExpectSame("AdvectDensMacCormack", densGrid, densRows);
}

// Grids of one cell, thinner than a row's inner run, of widths that no vector width divides,
// and wider than one chunk of rows.
INSTANTIATE_TEST_SUITE_P(Extents, RowKernels,
                         ::testing::Values(make_cudaExtent(1, 1, 1), make_cudaExtent(2, 3, 2),
                                           make_cudaExtent(3, 1, 4), make_cudaExtent(5, 4, 3),
                                           make_cudaExtent(12, 10, 9), make_cudaExtent(19, 7, 6),
                                           make_cudaExtent(40, 5, 4)));

}  // namespace
}  // namespace lumivane
