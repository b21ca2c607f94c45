#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "fluid/Cuda.h"
#include "fluid/volumeRender_kernel.h"
#include "support/FluidTestTextures.h"

namespace lumivane {
namespace {

constexpr float oneSixth = 1.0f / 6.0f, fourSixths = 4.0f / 6.0f;

// A grid of fields for one kernel run: arrays bound to the module's references, freed (and so
// unbound) at the end of the test.
class KernelGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureTextures();
    arrays_.BindFilterTable();
    SetExtent(make_cudaExtent(8, 8, 8));
  }

  void SetExtent(cudaExtent extent) {
    res = extent;
    cells = res.width * res.height * res.depth;
  }
  std::size_t Index(std::size_t x, std::size_t y, std::size_t z) const {
    return x + y * res.width + z * res.width * res.height;
  }
  template <typename T>
  void Bind(texture<T, 3>& reference, const std::vector<T>& values) {
    arrays_.Bind(reference, values, res);
  }
  // The grid's faces as obstacles, with zero obstacle velocity, as every step makes them.
  void BindBorders() {
    std::vector<float4> obs(cells), obsVel(cells);
    LaunchGridKernel(CreateBorder, res, obs.data(), obsVel.data());
    Bind(obs_tex, obs);
    Bind(obsVel_tex, obsVel);
  }
  void BindNoObstacles() {
    Bind(obs_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
    Bind(obsVel_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
  }
  static float3 Centre(std::size_t x, std::size_t y, std::size_t z) {
    return make_float3(x + 0.5f, y + 0.5f, z + 0.5f);
  }
  bool Interior(std::size_t x, std::size_t y, std::size_t z, std::size_t margin) const {
    return x >= margin && y >= margin && z >= margin && x + margin < res.width &&
           y + margin < res.height && z + margin < res.depth;
  }

  cudaExtent res{};
  std::size_t cells = 0;

 private:
  BoundArrays arrays_;
};

using CubicSampling = KernelGrid;

TEST_F(CubicSampling, ConstantFieldStaysConstantUpToTheFaces) {
  Bind(dens_tex, std::vector<float>(cells, 2.5f));
  Bind(vel_tex, std::vector<float4>(cells, make_float4(1, -2, 3, 4)));
  const float3 points[] = {Centre(4, 4, 4), Centre(0, 0, 0), Centre(7, 7, 7),
                           {0.1f, 3.3f, 7.9f}, {-2.0f, 9.5f, 4.25f}, {4.0f, 4.0f, 4.0f}};
  for (const float3& p : points) {
    EXPECT_NEAR(CubicSample(dens_tex, p), 2.5f, 1e-5f) << p.x << " " << p.y << " " << p.z;
    const float4 v = CubicSample(vel_tex, p);
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, -2.0f, 1e-5f);
    EXPECT_NEAR(v.z, 3.0f, 1e-5f);
    EXPECT_NEAR(v.w, 4.0f, 1e-5f);
  }
}

TEST_F(CubicSampling, SpikeSpreadsAsTheBSpline) {
  std::vector<float> spike(cells, 0.0f);
  spike[Index(4, 4, 4)] = 1.0f;
  Bind(dens_tex, spike);
  struct Case {
    float3 p;
    float expected;
  };
  const Case cases[] = {
      {Centre(4, 4, 4), fourSixths * fourSixths * fourSixths},  // 0.2963
      {Centre(5, 4, 4), oneSixth * fourSixths * fourSixths},    // 0.0741
      {Centre(4, 3, 4), oneSixth * fourSixths * fourSixths},
      {Centre(4, 4, 5), oneSixth * fourSixths * fourSixths},
      {Centre(5, 5, 4), oneSixth * oneSixth * fourSixths},
      {Centre(6, 4, 4), 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CubicSample(dens_tex, c.p), c.expected, 1e-5f) << c.p.x << " " << c.p.y << " " << c.p.z;
}

using Advection = KernelGrid;

TEST_F(Advection, VelocityAtRestKeepsOnlyTheDissipationFactor) {
  BindBorders();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
  std::vector<float4> out(cells, make_float4(9, 9, 9, 9));
  LaunchGridKernel(AdvectVel, res, out.data(), -0.125f, 0.3f, make_float3(0.1f, 0.1f, 0.1f));
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x) {
        const float4 v = out[Index(x, y, z)];
        const bool obstacle = !Interior(x, y, z, 1);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_FLOAT_EQ(v.w, obstacle ? 0.0f : 1.0375f) << x << " " << y << " " << z;
      }
}

TEST_F(Advection, DensityAtRestIsTheSmoothedDensityTimesTheDissipation) {
  BindBorders();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  std::vector<float> density(cells);
  for (float& d : density) d = value(random);
  Bind(dens_tex, density);
  std::vector<float> out(cells, -1.0f);
  LaunchGridKernel(AdvectDensity, res, out.data(), 0.125f, 0.2f, make_float3(0.1f, 0.1f, 0.1f));
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x) {
        const float expected =
            Interior(x, y, z, 1) ? CubicSample(dens_tex, Centre(x, y, z)) * 0.975f : 0.0f;
        EXPECT_FLOAT_EQ(out[Index(x, y, z)], expected);
      }
}

TEST_F(Advection, MotionCarriesTheDensityAlongTheVelocity) {
  // 1 unit per time forward over a 10-unit world of 8 cells: 0.1 cell per step of 0.125.
  BindNoObstacles();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(8, 0, 0, 0)));
  std::vector<float> ramp(cells);
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x) ramp[Index(x, y, z)] = static_cast<float>(x);
  Bind(dens_tex, ramp);
  std::vector<float> out(cells);
  LaunchGridKernel(AdvectDensity, res, out.data(), 0.125f, 0.0f, make_float3(0.1f, 0.1f, 0.1f));
  // Away from the x faces the ramp is linear, so the cubic filter reproduces it at the
  // departure point x - 0.8.
  EXPECT_NEAR(out[Index(4, 4, 4)], 4.0f - 0.8f, 1e-4f);
  // Beyond the face the departure point samples the clamped face values.
  Bind(vel_tex, std::vector<float4>(cells, make_float4(-80, 0, 0, 0)));
  LaunchGridKernel(AdvectDensity, res, out.data(), 0.125f, 0.0f, make_float3(0.1f, 0.1f, 0.1f));
  EXPECT_NEAR(out[Index(4, 4, 4)], 7.0f, 1e-4f);
}

class MacCormackAdvection : public KernelGrid {
 protected:
  void BindRandom(texture<float4, 3>& reference, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    std::vector<float4> field(cells);
    for (float4& v : field) v = make_float4(value(random), value(random), value(random), value(random));
    Bind(reference, field);
  }
  void BindRandom(texture<float, 3>& reference, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 5.0f);
    std::vector<float> field(cells);
    for (float& v : field) v = value(random);
    Bind(reference, field);
  }
};

TEST_F(MacCormackAdvection, ConstantPhiGivesThatConstant) {
  BindBorders();
  BindRandom(vel_tex, 1);
  Bind(phi_tex, std::vector<float4>(cells, make_float4(1.5f, -1, 2, 0.25f)));
  BindRandom(phi1_tex, 2);
  BindRandom(phiBar_tex, 3);
  Bind(phiDens_tex, std::vector<float>(cells, 3.0f));
  BindRandom(phi1Dens_tex, 4);
  BindRandom(phiBarDens_tex, 5);
  std::vector<float4> velocity(cells);
  std::vector<float> density(cells);
  const float3 inv = make_float3(0.1f, 0.1f, 0.1f);
  LaunchGridKernel(AdvectVelMacCormack, res, velocity.data(), 0.125f, 0.3f, inv);
  LaunchGridKernel(AdvectDensMacCormack, res, density.data(), 0.125f, 0.2f, inv);
  for (std::size_t z = 1; z + 1 < res.depth; ++z)
    for (std::size_t y = 1; y + 1 < res.height; ++y)
      for (std::size_t x = 1; x + 1 < res.width; ++x) {
        const float4 v = velocity[Index(x, y, z)];
        EXPECT_EQ(v.x, 1.5f);
        EXPECT_EQ(v.y, -1.0f);
        EXPECT_EQ(v.z, 2.0f);
        EXPECT_EQ(v.w, 0.25f);
        EXPECT_EQ(density[Index(x, y, z)], 3.0f);
      }
  EXPECT_EQ(density[Index(0, 3, 3)], 0.0f) << "obstacle";
  EXPECT_EQ(velocity[Index(3, 7, 3)].w, 0.0f) << "obstacle";
}

TEST_F(MacCormackAdvection, ResultStaysWithinTheEightClampSamples) {
  BindBorders();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
  BindRandom(phiDens_tex, 6);
  BindRandom(phi1Dens_tex, 7);
  BindRandom(phiBarDens_tex, 8);
  std::vector<float> density(cells);
  const float3 inv = make_float3(0.1f, 0.1f, 0.1f);
  LaunchGridKernel(AdvectDensMacCormack, res, density.data(), 0.125f, 0.2f, inv);
  int limited = 0;
  for (std::size_t z = 1; z + 1 < res.depth; ++z)
    for (std::size_t y = 1; y + 1 < res.height; ++y)
      for (std::size_t x = 1; x + 1 < res.width; ++x) {
        // At rest the departure point is the centre itself (a multiple of 1/8 already).
        const float3 q = Centre(x, y, z);
        float mn = INFINITY, mx = -INFINITY;
        for (float sx : {-0.1f, 0.1f})
          for (float sy : {-0.1f, 0.1f})
            for (float sz : {-0.1f, 0.1f}) {
              const float s = tex3D(phiDens_tex, q.x + sx, q.y + sy, q.z + sz);
              mn = std::fmin(mn, s);
              mx = std::fmax(mx, s);
            }
        const float r = CubicSample(phi1Dens_tex, q) +
                        0.5f * (CubicSample(phiDens_tex, q) - CubicSample(phiBarDens_tex, q));
        const float result = density[Index(x, y, z)];
        EXPECT_GE(result, mn);
        EXPECT_LE(result, mx);
        EXPECT_EQ(result, std::fmax(mn, std::fmin(r, mx)));
        limited += r < mn || r > mx;
      }
  EXPECT_GT(limited, 0) << "the random fields exercise the limiter";
}

TEST_F(MacCormackAdvection, DeparturePointSnapsToAnEighthOfATexel) {
  // d = 8 * 0.1 * 0.125 * 1.23 = 0.123 cells; p' = x + 0.377 snaps to x + 0.375 on the 1/8 raster.
  BindNoObstacles();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(1.23f, 0, 0, 0)));
  std::vector<float> ramp(cells);
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x) ramp[Index(x, y, z)] = static_cast<float>(x);
  Bind(phiDens_tex, ramp);
  Bind(phi1Dens_tex, ramp);
  Bind(phiBarDens_tex, ramp);
  std::vector<float> density(cells);
  LaunchGridKernel(AdvectDensMacCormack, res, density.data(), 0.125f, 0.2f,
                   make_float3(0.1f, 0.1f, 0.1f));
  for (std::size_t x = 2; x <= 5; ++x)
    EXPECT_NEAR(density[Index(x, 4, 4)], x - 0.125f, 1e-5f) << x;
}

using Boundaries = KernelGrid;

TEST_F(Boundaries, FacesAreObstaclesWithZeroVelocity) {
  SetExtent(make_cudaExtent(32, 32, 32));
  std::vector<float4> obs(cells, make_float4(5, 5, 5, 5)), obsVel(cells, make_float4(5, 5, 5, 5));
  LaunchGridKernel(CreateBorder, res, obs.data(), obsVel.data());
  int obstacles = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    const float4 o = obs[i];
    const bool isObstacle = o.x == 1 && o.y == 1 && o.z == 1 && o.w == 1;
    EXPECT_TRUE(isObstacle || (o.x == 0 && o.y == 0 && o.z == 0 && o.w == 0));
    obstacles += isObstacle;
    EXPECT_TRUE(obsVel[i].x == 0 && obsVel[i].y == 0 && obsVel[i].z == 0 && obsVel[i].w == 0);
  }
  EXPECT_EQ(obstacles, 32 * 32 * 32 - 30 * 30 * 30);
  EXPECT_EQ(obs[Index(0, 10, 10)].x, 1.0f);
  EXPECT_EQ(obs[Index(10, 31, 10)].x, 1.0f);
  EXPECT_EQ(obs[Index(1, 1, 1)].x, 0.0f);
}

using Sources = KernelGrid;

TEST_F(Sources, GaussianPushAndDensity) {
  struct Case {
    float3 position;
    std::size_t x, y, z;
    float radius;
    float factor;  // e^(-d^2 / radius)
  };
  const Case cases[] = {
      {make_float3(3, 4, 5), 3, 4, 5, 4.0f, 1.0f},
      {make_float3(3, 4, 5), 5, 4, 5, 4.0f, std::exp(-1.0f)},
      {make_float3(3, 4, 5), 3, 2, 5, 2.0f, std::exp(-2.0f)},
      {make_float3(3.5f, 4, 5), 3, 4, 5, 1.0f, std::exp(-0.25f)},
  };
  for (const Case& c : cases) {
    std::vector<float4> velocity(cells, make_float4(1, 2, 3, 4));
    LaunchGridKernel(AddVelocity, res, velocity.data(), 0.2f, c.radius, c.position);
    const float4 v = velocity[Index(c.x, c.y, c.z)];
    EXPECT_FLOAT_EQ(v.x, 1 + 0.2f * c.factor);
    EXPECT_FLOAT_EQ(v.y, 2 + 0.2f * c.factor);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_EQ(v.w, 4.0f);

    std::vector<float> density(cells, 1.0f);
    LaunchGridKernel(AddDensity, res, density.data(), 0.125f, c.radius, 600.0f, c.position);
    EXPECT_FLOAT_EQ(density[Index(c.x, c.y, c.z)], 1 + 46.875f * c.factor);
  }
}

TEST_F(Sources, BuoyancyPushesAgainstTheDirectionWithPressureTimesDensity) {
  std::vector<float> density(cells, 0.0f), pressure(cells, 0.0f);
  density[Index(3, 3, 3)] = 4.0f;
  pressure[Index(3, 3, 3)] = 2.0f;
  Bind(dens_tex, density);
  Bind(pres_tex, pressure);
  std::vector<float4> velocity(cells, make_float4(1, 1, 1, 1));
  LaunchGridKernel(AddDensityBuoy, res, velocity.data(), 0.125f, 0.05f, make_float3(0, 1, 0.5f));
  const float4 pushed = velocity[Index(3, 3, 3)];
  EXPECT_FLOAT_EQ(pushed.x, 1.0f);
  EXPECT_FLOAT_EQ(pushed.y, 1.0f - 4.0f * (0.05f * (0.125f * 2.0f)));
  EXPECT_FLOAT_EQ(pushed.z, 1.0f - 4.0f * 0.5f * (0.05f * (0.125f * 2.0f)));
  EXPECT_EQ(pushed.w, 1.0f);
  EXPECT_EQ(velocity[Index(4, 3, 3)].y, 1.0f);
}

using Rotation = KernelGrid;

TEST_F(Rotation, RigidRotationHasVorticityTwo) {
  BindBorders();
  std::vector<float4> velocity(cells);
  const float x0 = 3.7f, y0 = 4.1f;
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x)
        velocity[Index(x, y, z)] = make_float4(-(y + 0.5f - y0), x + 0.5f - x0, 0, 0);
  Bind(vel_tex, velocity);
  std::vector<float4> vorticity(cells);
  LaunchGridKernel(Vorticity, res, vorticity.data());
  for (std::size_t z = 2; z + 2 < res.depth; ++z)
    for (std::size_t y = 2; y + 2 < res.height; ++y)
      for (std::size_t x = 2; x + 2 < res.width; ++x) {
        const float4 w = vorticity[Index(x, y, z)];
        EXPECT_FLOAT_EQ(w.x, 0.0f);
        EXPECT_FLOAT_EQ(w.y, 0.0f);
        EXPECT_FLOAT_EQ(w.z, 2.0f);
        EXPECT_EQ(w.w, 0.0f);
      }
}

TEST_F(Rotation, ConfinementWithoutVorticityChangesNothing) {
  Bind(vort_tex, std::vector<float4>(cells, make_float4(0, 0, 0, 0)));
  std::vector<float4> velocity(cells, make_float4(0.5f, -0.25f, 1, 7));
  LaunchGridKernel(Confinement, res, velocity.data(), 0.125f, 0.3f);
  for (const float4& v : velocity) {
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, -0.25f);
    EXPECT_EQ(v.z, 1.0f);
    EXPECT_EQ(v.w, 7.0f);
  }
}

TEST_F(Rotation, ConfinementPushesAlongTheGradientCrossVorticity) {
  // |w| grows along x, w = (0, 0, x): N = +x, N x w = (0, -w.z, 0).
  std::vector<float4> vorticity(cells);
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x)
        vorticity[Index(x, y, z)] = make_float4(0, 0, static_cast<float>(x), 0);
  Bind(vort_tex, vorticity);
  std::vector<float4> velocity(cells, make_float4(0, 0, 0, 0));
  LaunchGridKernel(Confinement, res, velocity.data(), 0.125f, 0.3f);
  // The 2^-12 bias on every component of the gradient tilts N slightly off the x axis.
  const float bias = 1.0f / 4096.0f;
  const float eta[3] = {8 * (5.0f - 3.0f) * 0.5f + bias, bias, bias};
  const float length = std::sqrt(eta[0] * eta[0] + eta[1] * eta[1] + eta[2] * eta[2]);
  const float4 v = velocity[Index(4, 4, 4)];
  EXPECT_FLOAT_EQ(v.x, 0.3f * (eta[1] / length * 4.0f) * 0.125f);
  EXPECT_FLOAT_EQ(v.y, 0.3f * (-eta[0] / length * 4.0f) * 0.125f);
  EXPECT_EQ(v.z, 0.0f);
}

using PressureSolve = KernelGrid;

TEST_F(PressureSolve, DivergenceOfUniformFlowIsZeroExceptAtTheFaces) {
  SetExtent(make_cudaExtent(12, 12, 12));
  BindBorders();
  Bind(vel_tex, std::vector<float4>(cells, make_float4(1, 0, 0, 0)));
  std::vector<float> divergence(cells, 9.0f);
  LaunchGridKernel(Divergence, res, divergence.data());
  for (std::size_t z = 2; z + 2 < res.depth; ++z)
    for (std::size_t y = 2; y + 2 < res.height; ++y) {
      EXPECT_EQ(divergence[Index(1, y, z)], 0.5f);
      EXPECT_EQ(divergence[Index(res.width - 2, y, z)], -0.5f);
      for (std::size_t x = 2; x + 2 < res.width; ++x) EXPECT_EQ(divergence[Index(x, y, z)], 0.0f);
    }
}

TEST_F(PressureSolve, JacobiKeepsAConstantPressureAlsoNextToObstacles) {
  BindBorders();
  Bind(pres_tex, std::vector<float>(cells, 0.75f));
  Bind(div_tex, std::vector<float>(cells, 0.0f));
  std::vector<float> pressure(cells, -1.0f);
  LaunchGridKernel(Jacobi, res, pressure.data());
  for (float p : pressure) EXPECT_FLOAT_EQ(p, 0.75f);
}

TEST_F(PressureSolve, JacobiAveragesTheNeighboursMinusTheDivergence) {
  BindNoObstacles();
  std::vector<float> pressure(cells, 0.0f), divergence(cells, 0.0f);
  pressure[Index(4, 4, 4)] = 6.0f;
  divergence[Index(5, 4, 4)] = 3.0f;
  Bind(pres_tex, pressure);
  Bind(div_tex, divergence);
  std::vector<float> out(cells);
  LaunchGridKernel(Jacobi, res, out.data());
  EXPECT_FLOAT_EQ(out[Index(5, 4, 4)], (6.0f - 3.0f) / 6.0f);
  EXPECT_FLOAT_EQ(out[Index(4, 4, 4)], 0.0f);
  EXPECT_FLOAT_EQ(out[Index(4, 4, 3)], 1.0f);
}

TEST_F(PressureSolve, ProjectionSubtractsHalfThePressureDifference) {
  BindBorders();
  std::vector<float> pressure(cells);
  for (std::size_t z = 0; z < res.depth; ++z)
    for (std::size_t y = 0; y < res.height; ++y)
      for (std::size_t x = 0; x < res.width; ++x) pressure[Index(x, y, z)] = 0.25f * x * x;
  Bind(pres_tex, pressure);
  Bind(vel_tex, std::vector<float4>(cells, make_float4(1, 2, 3, 0.5f)));
  std::vector<float4> velocity(cells);
  LaunchGridKernel(Projection, res, velocity.data());
  const float4 inner = velocity[Index(3, 3, 3)];
  EXPECT_FLOAT_EQ(inner.x, 1.0f - 0.5f * (0.25f * 16 - 0.25f * 4));
  EXPECT_EQ(inner.y, 2.0f);
  EXPECT_EQ(inner.z, 3.0f);
  EXPECT_EQ(inner.w, 0.5f) << "obstacle velocity w plus v.w";
  const float4 nextToFace = velocity[Index(1, 3, 3)];
  EXPECT_EQ(nextToFace.x, 0.0f) << "the obstacle neighbour's velocity";
  EXPECT_EQ(nextToFace.y, 2.0f);
}

TEST_F(PressureSolve, CopyDensReadsTheDensityTexture) {
  std::vector<float> density(cells);
  for (std::size_t i = 0; i < cells; ++i) density[i] = 0.5f * i;
  Bind(dens_tex, density);
  std::vector<float> out(cells);
  LaunchGridKernel(CopyDens, res, out.data());
  EXPECT_EQ(out, density);
}

}  // namespace
}  // namespace lumivane
