/*
 * Runs the smoke solver on a 32 x 32 x 32 grid and compares its log, fields and exported texture
 * with worked values, with its own earlier state or with recorded hashes. The fixture first sets
 * up the GL context and the device, because the solver is built on both; each test then makes its
 * own fluid, steps it and copies buffers back to host memory to inspect them. Density is read in
 * two places, a linear buffer and an array, which hold different moments of the same step.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "fluid/CudaFluid.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

// Must match the resolution the solver is built with, since the downloads below size their copies
// by it: 32768 cells.
constexpr std::size_t cells = 32 * 32 * 32;

// x runs fastest, then y, then z. Index(1, 2, 3) is 1 + 32 * (2 + 32 * 3) = 3137.
std::size_t Index(std::size_t x, std::size_t y, std::size_t z) { return x + 32 * (y + 32 * z); }

// The buffer must hold at least 32768 elements of T, as the byte count comes from T and not from
// the buffer. EXPECT is used because ASSERT can't return from a function with a result; after a
// failed copy the caller still gets a vector of full size.
template <typename T>
std::vector<T> Download(const T* buffer) {
  std::vector<T> host(cells);
  EXPECT_EQ(cudaMemcpy(host.data(), buffer, cells * sizeof(T), cudaMemcpyDeviceToHost), cudaSuccess);
  return host;
}

// An array is an opaque handle and not a plain pointer, so it needs its own copy call, starting at
// offset 0, 0. The element type is fixed to float, which suits the density array.
std::vector<float> DownloadArray(cudaArray_const_t array) {
  std::vector<float> host(cells);
  EXPECT_EQ(cudaMemcpyFromArray(host.data(), array, 0, 0, cells * sizeof(float),
                                cudaMemcpyDeviceToHost),
            cudaSuccess);
  return host;
}

// The fluid needs the GL context and the device chosen for sharing, as the start-up makes them.
class Solver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no fluid is built without a
    // context or device.
    ASSERT_NE(test::RequireGlContext(), nullptr);
    ASSERT_EQ(cudaGLSetGLDevice(0), cudaSuccess);
    // The suite runs beside many others: two threads keep launches parallel without
    // oversubscribing the machine.
    omp_set_num_threads(2);
  }
  // A fluid whose construction log is kept apart from the test's output.
  std::unique_ptr<CudaFluid> MakeFluid() {
    // Declared outside the lambda so that it outlives the capture, which covers only the
    // construction. Each call replaces constructionLog with the new fluid's output.
    std::unique_ptr<CudaFluid> fluid;
    constructionLog = test::CaptureConsole([&] { fluid = std::make_unique<CudaFluid>(); }).out;
    return fluid;
  }
  std::string constructionLog;
};

TEST_F(Solver, ConstructionLogsEachStageInOrder) {
  auto fluid = MakeFluid();
  const std::vector<std::string> lines = test::Lines(constructionLog);
  // Seven stage lines and one line for each of 256 filter table entries, 263 in all. This has to
  // be an ASSERT, because the code below indexes into the lines.
  ASSERT_EQ(lines.size(), 7u + 256u);
  const std::vector<std::string> stages(lines.begin(), lines.begin() + 7);
  EXPECT_EQ(stages, (std::vector<std::string>{"Constructor start: CudaFluid", "CreateEmitters start ",
                                              "CreateEmitters end ", "init FluidSolver",
                                              "inited FluidSolver", "res.width: 32 32 32",
                                              "Constructor end: CudaFluid"}));
  EXPECT_EQ(lines[7], "X: 0ALPHA: 0");
  // Entry i is logged with i / 256: entry 1 gives 0.00390625, entry 128 gives 0.5, and entry 255
  // gives 0.99609375, which a stream rounds to six digits.
  EXPECT_EQ(lines[8], "X: 0.00390625ALPHA: 0.00390625");
  EXPECT_EQ(lines[7 + 128], "X: 0.5ALPHA: 0.5");
  EXPECT_EQ(lines.back(), "X: 0.996094ALPHA: 0.996094");
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);
  // The alignment belongs to the GL context and not to the fluid, so GL's default of 4 is put back
  // for whatever uses the context next.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(Solver, FilterTableEntries) {
  auto fluid = MakeFluid();
  struct Case {
    int index;
    Vec4 hg;
  };
  // Worked from the cubic B-spline weights. At offset 0 they are 1/6, 4/6, 1/6 and 0: the pairs
  // sum to 5/6 and 1/6, and the first position is 1 - 4/5 = 0.2. At offset 0.5, entry 128, they
  // are 1/48, 23/48, 23/48 and 1/48: both sums are 0.5 and both positions are 1 - 23/24 + 0.5,
  // about 0.5417.
  const Case cases[] = {
      {0, Vec4(0.2f, 1.0f, 5.0f / 6.0f, 1.0f / 6.0f)},
      {128, Vec4(1.0f - 23.0f / 24.0f + 0.5f, 1.0f - 23.0f / 24.0f + 0.5f, 0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    const Vec4& entry = fluid->FilterTableEntry(c.index);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(entry[k], c.hg[k], 1e-6f) << c.index << " " << k;
  }
  EXPECT_NEAR(fluid->FilterTableEntry(128).x, 0.5417f, 5e-5f);
}

TEST_F(Solver, EmittersSitAtTheirGridPositions) {
  auto fluid = MakeFluid();
  ASSERT_EQ(fluid->Emitters().size(), 5u);
  // One emitter in the middle and four around it, each 0.8 cells away in both x and z, all at
  // height 9.6.
  const float3 expected[] = {{9.6f, 9.6f, 20.8f}, {8.8f, 9.6f, 21.6f}, {8.8f, 9.6f, 20.0f},
                             {10.4f, 9.6f, 20.0f}, {10.4f, 9.6f, 21.6f}};
  for (std::size_t i = 0; i < 5; ++i) {
    const Emitter& emitter = *fluid->Emitters()[i];
    EXPECT_EQ(emitter.radius, 1.0f);
    EXPECT_EQ(emitter.amount, 300.0f);
    EXPECT_EQ(emitter.strength, 0.1f);
    const float3 g = fluid->EmitterGridPosition(emitter);
    EXPECT_NEAR(g.x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(g.y, expected[i].y, 1e-5f) << i;
    EXPECT_NEAR(g.z, expected[i].z, 1e-5f) << i;
  }
  // The constructor has already run CreateEmitters once. Two more calls must still leave five
  // emitters, so a call replaces the list and doesn't append to it.
  const std::string log = test::CaptureConsole([&] {
                            fluid->CreateEmitters();
                            fluid->CreateEmitters();
                          }).out;
  EXPECT_EQ(fluid->Emitters().size(), 5u);
  EXPECT_EQ(log, "CreateEmitters start \nCreateEmitters end \nCreateEmitters start \nCreateEmitters end \n");
}

TEST_F(Solver, CubeFbosAreSharedAndNamed) {
  auto fluid = MakeFluid();
  auto front = std::make_shared<FBO>(512, 512, false, GL_RGBA16F, GL_LINEAR, GL_LINEAR, 0, 1);
  auto back = std::make_shared<FBO>(512, 512, false, GL_RGBA16F, GL_LINEAR, GL_LINEAR, 0, 1);
  const std::string log = test::CaptureConsole([&] { fluid->SetCubeFbos(front, back); }).out;
  std::ostringstream expected;
  expected << "fboFrontCube->GetTexName(): " << front->GetTexName() << "\n"
           << "fboBackCube->GetTexName(): " << back->GetTexName() << "\n";
  EXPECT_EQ(log, expected.str());
  // Comparing shared pointers compares addresses, so the fluid must hold these very objects and
  // not copies.
  EXPECT_EQ(fluid->FrontCube(), front);
  EXPECT_EQ(fluid->BackCube(), back);
}

TEST_F(Solver, StepsAreCountedAndResetKeepsTheCount) {
  auto fluid = MakeFluid();
  EXPECT_EQ(fluid->GetStepCount(), 0);
  for (int i = 0; i < 3; ++i) fluid->Step();
  EXPECT_EQ(fluid->GetStepCount(), 3);
  const std::string log = test::CaptureConsole([&] { fluid->Reset(); }).out;
  EXPECT_EQ(log, "reset performed\n");
  EXPECT_EQ(fluid->GetStepCount(), 3);
  const std::vector<float> density = Download(fluid->DensityBuffer());
  for (float d : density) ASSERT_EQ(d, 0.0f);
}

TEST_F(Solver, ResetThenStepFarFromTheEmittersLeavesNoDensity) {
  auto fluid = MakeFluid();
  for (int i = 0; i < 5; ++i) fluid->Step();
  test::CaptureConsole([&] { fluid->Reset(); });
  // Moves the emitters far outside the grid so that the next step injects nothing. Any density
  // found afterwards would have survived the reset somewhere other than in the density buffer.
  for (auto& emitter : fluid->Emitters()) emitter->transform = translationMatrix(1000, 1000, 1000);
  fluid->Step();
  const std::vector<float> density = Download(fluid->DensityBuffer());
  for (std::size_t i = 0; i < cells; ++i) ASSERT_EQ(density[i], 0.0f) << i;
}

TEST_F(Solver, ExportedTextureHoldsTheDensityArray) {
  auto fluid = MakeFluid();
  for (int i = 0; i < 10; ++i) fluid->Step();
  fluid->ExportDensity();
  // Density is never expected to be negative, so -1 marks texels that the read back failed to
  // fill.
  std::vector<float> texels(cells, -1.0f);
  glBindTexture(GL_TEXTURE_3D, fluid->GetVolumeTexture());
  GLint internalFormat = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  EXPECT_EQ(internalFormat, GL_R32F);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_3D, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::vector<float> array = DownloadArray(fluid->DensityArray());
  EXPECT_EQ(texels, array);
  // The export takes the array, while the buffer already includes the density this step injected.
  // If the two were equal, this test couldn't tell which one was exported.
  EXPECT_NE(array, Download(fluid->DensityBuffer())) << "the export lags this step's injection";
  float total = 0;
  for (float d : texels) total += d;
  // Rules out that texture and array agree merely because both are empty.
  EXPECT_GT(total, 0.0f);
}

// Density-weighted mean height, in cells.
float CentreOfMassHeight(const std::vector<float>& density) {
  // Sums in double, so that small densities aren't lost among 32768 additions. Smoke lying wholly
  // in layer y = 9 gives 9.5. An empty field divides zero by zero, and the resulting NaN fails the
  // comparisons made with it.
  double mass = 0, moment = 0;
  for (std::size_t z = 0; z < 32; ++z)
    for (std::size_t y = 0; y < 32; ++y)
      for (std::size_t x = 0; x < 32; ++x) {
        mass += density[Index(x, y, z)];
        moment += density[Index(x, y, z)] * (y + 0.5);
      }
  return static_cast<float>(moment / mass);
}

TEST_F(Solver, HundredStepsOfRisingSmoke) {
  auto fluid = MakeFluid();
  std::vector<float> heights;
  for (int step = 1; step <= 100; ++step) {
    fluid->Step();
    // Samples after steps 25, 50, 75 and 100, which gives four heights.
    if (step % 25 == 0) heights.push_back(CentreOfMassHeight(Download(fluid->DensityBuffer())));
  }
  const std::vector<float> density = Download(fluid->DensityBuffer());
  for (std::size_t i = 0; i < cells; ++i) {
    // Checked apart from the sign, because positive infinity would pass the test for not being
    // negative.
    ASSERT_TRUE(std::isfinite(density[i])) << i;
    ASSERT_GE(density[i], 0.0f) << i;
  }
  for (std::size_t i = 1; i < heights.size(); ++i)
    EXPECT_GT(heights[i], heights[i - 1]) << "after " << 25 * (i + 1) << " steps";
  EXPECT_GT(heights.back(), 9.6f + 2.0f) << "well above the emitters";

  const std::vector<float4> obstacles = Download(fluid->ObstacleBuffer());
  const std::vector<float4> velocity = Download(fluid->VelocityBuffer());
  for (std::size_t z = 0; z < 32; ++z)
    for (std::size_t y = 0; y < 32; ++y)
      for (std::size_t x = 0; x < 32; ++x) {
        const bool face = x == 0 || y == 0 || z == 0 || x == 31 || y == 31 || z == 31;
        EXPECT_EQ(obstacles[Index(x, y, z)].x, face ? 1.0f : 0.0f);
        const float4 v = velocity[Index(x, y, z)];
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      }
}

// FNV-1a over the bytes of a field: any change in any bit of any cell changes it.
template <typename T>
std::uint64_t Fingerprint(const std::vector<T>& field) {
  // Each byte is mixed in before the multiplication, so the order of the bytes counts as well as
  // their values. For float4 fields the w component is hashed too.
  std::uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(field.data());
  for (std::size_t i = 0; i < field.size() * sizeof(T); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// The fields after a fixed number of steps, bit for bit, as the solver computed them before its
// launches and fetches were made faster: optimisations of the runtime must not change a result.
// What a seek keeps: from a kept state the steps give the same fields again, also in a solver
// that had gone on (or been reset) in between.
TEST_F(Solver, AKeptStateStepsOnToTheSameFields) {
  auto fluid = MakeFluid();
  for (int step = 0; step < 10; ++step) fluid->Step();
  const CudaFluid::State kept = fluid->Keep();
  // Takes five steps and hashes density buffer, density array and velocity, so a part missing from
  // the kept state shows in at least the field it affects.
  const auto stepsFromKept = [&] {
    for (int step = 0; step < 5; ++step) fluid->Step();
    return std::vector<std::uint64_t>{Fingerprint(Download(fluid->DensityBuffer())),
                                      Fingerprint(DownloadArray(fluid->DensityArray())),
                                      Fingerprint(Download(fluid->VelocityBuffer()))};
  };
  const auto first = stepsFromKept();
  test::CaptureConsole([&] { fluid->Reset(); });
  // Leaves different fields and a count of 16, since Reset keeps the 15 steps taken so far.
  // Restore therefore has to bring back both the fields and the count of 10.
  fluid->Step();
  fluid->Restore(kept);
  EXPECT_EQ(fluid->GetStepCount(), 10);
  EXPECT_EQ(stepsFromKept(), first);
}

TEST_F(Solver, FieldsAfterFortyStepsAreBitForBitUnchanged) {
  auto fluid = MakeFluid();
  for (int step = 0; step < 40; ++step) fluid->Step();
  // Recorded hashes: a change in the order of floating-point operations is enough to break them,
  // even where the fields look the same.
  EXPECT_EQ(Fingerprint(Download(fluid->DensityBuffer())), 5804891505019719327ull);
  EXPECT_EQ(Fingerprint(DownloadArray(fluid->DensityArray())), 4855221428311805997ull) << "the exported density";
  EXPECT_EQ(Fingerprint(Download(fluid->VelocityBuffer())), 3005028002708967760ull);
}

}  // namespace
}  // namespace lumivane
