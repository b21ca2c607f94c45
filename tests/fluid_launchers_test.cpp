// Every smoke kernel's launcher (the body inlined into the cell loop) writes what the kernel
// launched with the GPU grid geometry writes, bit for bit, on random fields of a grid that is
// not a whole number of blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "fluid/Cuda.h"
#include "fluid/volumeRender_kernel.h"
#include "support/FluidTestTextures.h"

namespace lumivane {
namespace {

// The three sizes differ, so a launcher that mixed up two axes would not visit the cells in the
// grid kernel's layout.
const cudaExtent res = make_cudaExtent(12, 10, 9);
// Has to stay the product of the sides of res, 12 * 10 * 9 = 1080: fields are generated and
// compared by this count but bound with res.
constexpr std::size_t cells = 12 * 10 * 9;

// Binds random fields to the textures, then runs a kernel two ways and compares the raw bytes.
// Both ways read the same bound textures and get the same arguments, so a mismatch points at the
// launch itself.
class Launchers : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigureTextures();
    arrays_.BindFilterTable();
    // Each texture gets its own draw rather than one shared field, so a fetch from the wrong
    // texture would give other values.
    for (texture<float4, 3>* t :
         {&vel_tex, &obsVel_tex, &vort_tex, &phi_tex, &phi1_tex, &phiBar_tex})
      Bind(*t, RandomField<float4>(-3, 3));
    for (texture<float, 3>* t :
         {&dens_tex, &pres_tex, &div_tex, &phiDens_tex, &phi1Dens_tex, &phiBarDens_tex})
      Bind(*t, RandomField<float>(-3, 3));
    // Obstacles on the faces and scattered inside.
    std::vector<float4> obstacles = RandomField<float4>(-1, 1);
    // Reduces x to a flag of 0 or 1. Values spread evenly over -1 to 1 exceed 0.6 one time in
    // five, so roughly 216 of the 1080 cells become obstacles.
    for (float4& o : obstacles) o.x = o.x > 0.6f ? 1.0f : 0.0f;
    Bind(obs_tex, obstacles);
  }
  template <typename T>
  std::vector<T> RandomField(float low, float high) {
    std::uniform_real_distribution<float> value(low, high);
    return FieldFrom<T>(cells, [&] { return value(random_); });
  }
  template <typename T>
  void Bind(texture<T, 3>& reference, const std::vector<T>& values) {
    arrays_.Bind(reference, values, res);
  }
  // Both ways of running a kernel from the same starting output; the outputs must match.
  template <typename T>
  void ExpectSameOutput(const char* name, const std::function<void(T*)>& viaGrid,
                        const std::function<void(T*)>& viaLauncher) {
    // Both outputs begin as copies of one random field, not as zeros. A cell that only one of the
    // two ways writes therefore shows up as a difference, even if the value written is zero.
    const std::vector<T> start = RandomField<T>(-1, 1);
    std::vector<T> grid = start, launcher = start;
    viaGrid(grid.data());
    viaLauncher(launcher.data());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here, while NaNs with
    // equal bits match.
    EXPECT_EQ(std::memcmp(grid.data(), launcher.data(), cells * sizeof(T)), 0) << name;
  }
  // The fixed seed repeats the same fields on every run. The draws form one sequence, so an added
  // or reordered field changes the values of those after it.
  std::mt19937 random_{3};
  BoundArrays arrays_;
};

TEST_F(Launchers, WriteWhatTheGridKernelsWrite) {
  const float3 inv = make_float3(0.1f, 0.1f, 0.1f);
  const float3 position = make_float3(4.6f, 3.2f, 5.5f);
  // The negative step makes the advection trace the other way along the velocity, so both
  // directions are covered.
  for (float timestep : {0.125f, -0.125f}) {
    ExpectSameOutput<float4>(
        "AdvectVel", [&](float4* o) { LaunchGridKernel(AdvectVel, res, o, timestep, 0.3f, inv); },
        [&](float4* o) { launch::AdvectVel(o, timestep, 0.3f, inv, res); });
    ExpectSameOutput<float>(
        "AdvectDensity",
        [&](float* o) { LaunchGridKernel(AdvectDensity, res, o, timestep, 0.2f, inv); },
        [&](float* o) { launch::AdvectDensity(o, timestep, 0.2f, inv, res); });
  }
  ExpectSameOutput<float4>(
      "AdvectVelMacCormack",
      [&](float4* o) { LaunchGridKernel(AdvectVelMacCormack, res, o, 0.125f, 0.3f, inv); },
      [&](float4* o) { launch::AdvectVelMacCormack(o, 0.125f, 0.3f, inv, res); });
  ExpectSameOutput<float>(
      "AdvectDensMacCormack",
      [&](float* o) { LaunchGridKernel(AdvectDensMacCormack, res, o, 0.125f, 0.2f, inv); },
      [&](float* o) { launch::AdvectDensMacCormack(o, 0.125f, 0.2f, inv, res); });
  ExpectSameOutput<float4>(
      "AddVelocity",
      [&](float4* o) { LaunchGridKernel(AddVelocity, res, o, 0.2f, 4.0f, position); },
      [&](float4* o) { launch::AddVelocity(o, 0.2f, 4.0f, position, res); });
  ExpectSameOutput<float>(
      "AddDensity",
      [&](float* o) { LaunchGridKernel(AddDensity, res, o, 0.125f, 2.0f, 600.0f, position); },
      [&](float* o) { launch::AddDensity(o, 0.125f, 2.0f, 600.0f, position, res); });
  // Three different components, so that swapping two of them would change the result.
  const float3 dir = make_float3(0, 1, 0.5f);
  ExpectSameOutput<float4>(
      "AddDensityBuoy",
      [&](float4* o) { LaunchGridKernel(AddDensityBuoy, res, o, 0.125f, 0.05f, dir); },
      [&](float4* o) { launch::AddDensityBuoy(o, 0.125f, 0.05f, dir, res); });
  ExpectSameOutput<float4>(
      "Vorticity", [&](float4* o) { LaunchGridKernel(Vorticity, res, o); },
      [&](float4* o) { launch::Vorticity(o, res); });
  ExpectSameOutput<float4>(
      "Confinement", [&](float4* o) { LaunchGridKernel(Confinement, res, o, 0.125f, 0.3f); },
      [&](float4* o) { launch::Confinement(o, 0.125f, 0.3f, res); });
  ExpectSameOutput<float>(
      "Divergence", [&](float* o) { LaunchGridKernel(Divergence, res, o); },
      [&](float* o) { launch::Divergence(o, res); });
  ExpectSameOutput<float>(
      "Jacobi", [&](float* o) { LaunchGridKernel(Jacobi, res, o); },
      [&](float* o) { launch::Jacobi(o, res); });
  ExpectSameOutput<float4>(
      "Projection", [&](float4* o) { LaunchGridKernel(Projection, res, o); },
      [&](float4* o) { launch::Projection(o, res); });
  ExpectSameOutput<float>(
      "CopyDens", [&](float* o) { LaunchGridKernel(CopyDens, res, o); },
      [&](float* o) { launch::CopyDens(o, res); });
  // This kernel fills two buffers, which the one-pointer helper can't take, so each way gets its
  // own pair and both pairs are compared.
  std::vector<float4> obsGrid(cells), obsVelGrid(cells), obsLauncher(cells), obsVelLauncher(cells);
  LaunchGridKernel(CreateBorder, res, obsGrid.data(), obsVelGrid.data());
  launch::CreateBorder(obsLauncher.data(), obsVelLauncher.data(), res);
  EXPECT_EQ(std::memcmp(obsGrid.data(), obsLauncher.data(), cells * sizeof(float4)), 0);
  EXPECT_EQ(std::memcmp(obsVelGrid.data(), obsVelLauncher.data(), cells * sizeof(float4)), 0);
}

}  // namespace
}  // namespace lumivane
