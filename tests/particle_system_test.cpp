#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "particles/ParticleSystemCuda.h"
#include "particles/RandomInUnitBall.h"
#include "scene/Camera.h"
#include "scene/VertexGeometry.h"
#include "support/SharedBuffers.h"

namespace lumivane {
namespace {

constexpr std::uint32_t kCount = ParticleSystemCuda::kParticleCount;
constexpr float kSlack = 1e-5f;

Vec3 Xyz(const float4& v) { return {v.x, v.y, v.z}; }

// What OpenGL draws from: the current buffers.
std::vector<float4> Positions(const ParticleSystemCuda& system) {
  return test::ReadGlBuffer<float4>(system.positions->bufferId[system.positions->current], kCount);
}
std::vector<float4> Velocities(const ParticleSystemCuda& system) {
  return test::ReadGlBuffer<float4>(system.velocities->bufferId[system.velocities->current],
                                    kCount);
}
std::vector<unsigned int> DrawIndices(const ParticleSystemCuda& system) {
  return test::ReadGlBuffer<unsigned int>(system.drawIndices->bufferId[0], kCount);
}
std::vector<float> DepthKeys(const ParticleSystemCuda& system) {
  std::vector<float> keys(kCount);
  EXPECT_EQ(cudaMemcpy(keys.data(), system.depthKeys->devicePtr[0], kCount * sizeof(float),
                       cudaMemcpyDeviceToHost),
            cudaSuccess);
  return keys;
}

ParticleParameters WithTimeStep(ParticleParameters block, float timeStep) {
  block.timeStep = timeStep;
  return block;
}

// The point geometry the demo builds for the effect.
std::unique_ptr<VertexGeometry> MakeParticleGeometry() {
  auto geometry = std::make_unique<VertexGeometry>(
      std::vector<Vec4>(kCount), std::vector<Vec3>(kCount), std::vector<Vec2>(kCount),
      std::vector<Vec4>(), std::vector<Vec4>(), std::vector<std::uint32_t>(kCount));
  geometry->drawMode = Geometry::kPoints;
  return geometry;
}

Camera LookingAt(const Vec3& eye, const Vec3& centre) {
  Camera camera;
  camera.setLookAt(eye, centre, {0, 1, 0});
  return camera;
}

class ParticleSystemTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::RequireSharedComputeContext()); }
};

TEST_F(ParticleSystemTest, ConstructionWritesFourPairsOfLinesAndKeepsTheDefaults) {
  testing::internal::CaptureStdout();
  ParticleSystemCuda system;
  std::string pairs;
  for (int i = 0; i < 4; ++i) pairs += "SET MEMORY HOST \nSET MEMORY HOST VBO -DEV\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), pairs);

  const ParticleParameters& p = system.parameters;
  EXPECT_EQ(p.acceleration.x, 0.0f);
  EXPECT_EQ(p.acceleration.y, 0.0f);
  EXPECT_EQ(p.acceleration.z, 0.0f);
  EXPECT_EQ(p.accelerationScale, 1.0f);
  EXPECT_EQ(p.timeStep, 0.1f);
  EXPECT_EQ(p.viewVector.x, 0.0f);
  EXPECT_EQ(p.viewVector.y, 0.0f);
  EXPECT_EQ(p.viewVector.z, 1.0f);
  EXPECT_EQ(system.particleCount, kCount);
  EXPECT_EQ(system.emitCursor, 0u);
  EXPECT_TRUE(system.positions->doubleBuffer && system.positions->glBuffer);
  EXPECT_TRUE(system.velocities->doubleBuffer && system.velocities->glBuffer);
  EXPECT_TRUE(!system.drawIndices->doubleBuffer && system.drawIndices->glBuffer);
  EXPECT_TRUE(!system.depthKeys->doubleBuffer && !system.depthKeys->glBuffer);
}

TEST_F(ParticleSystemTest, DestructionWritesItsFiveLines) {
  auto system = std::make_unique<ParticleSystemCuda>();
  testing::internal::CaptureStdout();
  system.reset();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "~ParticleSystemCuda(void)\n~ParticleSystemCuda(void) 1\n~ParticleSystemCuda(void) "
            "2\n~ParticleSystemCuda(void) 3\n~ParticleSystemCuda(void) 4\n");
}

TEST_F(ParticleSystemTest, InitParticlesFillsTheBallAroundTheCentre) {
  ParticleSystemCuda system;
  const Vec3 centre = ParticleEmitterBase();
  system.InitParticles(centre, 0.25f, 1.0f);
  const std::vector<float4> positions = Positions(system);
  const std::vector<float4> velocities = Velocities(system);
  float farthest = 0;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    ASSERT_LE(length(Xyz(positions[i]) - centre), 0.25f + kSlack) << "slot " << i;
    ASSERT_EQ(positions[i].w, 0.0f);
    ASSERT_LE(length(Xyz(velocities[i])), 0.5f + kSlack);
    ASSERT_EQ(velocities[i].w, 1.0f);
    farthest = std::max(farthest, length(Xyz(positions[i]) - centre));
  }
  EXPECT_GT(farthest, 0.24f) << "the cloud fills the ball";
}

struct Emission {
  std::string name;
  Vec3 baseVelocity;
};

void PrintTo(const Emission& emission, std::ostream* out) { *out << emission.name; }

class AddParticlesTest : public ParticleSystemTest, public testing::WithParamInterface<Emission> {};

TEST_P(AddParticlesTest, FiveSlotsWithAccumulatedVelocitiesAndNothingElse) {
  ParticleSystemCuda system;
  system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  const std::vector<float4> before = Positions(system);
  const Vec3 centre(1, 2, 3), spread(0.05f, 0, 0.05f), base = GetParam().baseVelocity;

  testing::internal::CaptureStdout();
  system.AddParticles(centre, base, spread, 0.1f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Particles added\n");
  EXPECT_EQ(system.emitCursor, 5u);

  const std::vector<float4> positions = Positions(system);
  const std::vector<float4> velocities = Velocities(system);
  Vec3 previous = base;
  for (std::uint32_t slot = 0; slot < 5; ++slot) {
    EXPECT_LE(length(Xyz(positions[slot]) - centre), 0.1f + kSlack) << "slot " << slot;
    EXPECT_EQ(positions[slot].w, 0.0f);
    const Vec3 increment = Xyz(velocities[slot]) - previous;
    EXPECT_LE(std::abs(increment.x), 0.05f + kSlack) << "slot " << slot;
    EXPECT_EQ(increment.y, 0.0f) << "slot " << slot;
    EXPECT_LE(std::abs(increment.z), 0.05f + kSlack) << "slot " << slot;
    EXPECT_EQ(velocities[slot].w, 1.0f);
    previous = Xyz(velocities[slot]);
  }
  for (std::uint32_t slot = 5; slot < kCount; ++slot)
    ASSERT_EQ(Xyz(positions[slot]).x, Xyz(before[slot]).x) << "slot " << slot << " was touched";
}

INSTANTIATE_TEST_SUITE_P(BaseVelocities, AddParticlesTest,
                         testing::Values(Emission{"AtRest", {0, 0, 0}},
                                         Emission{"Moving", {1, -2, 0.5f}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ParticleSystemTest, AddParticlesAtTheEndFillsWhatIsLeftAndStops) {
  ParticleSystemCuda system;
  system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  system.emitCursor = kCount;
  testing::internal::CaptureStdout();
  system.AddParticles({0, 0, 0}, {0, 0, 0}, {0.05f, 0, 0.05f}, 0.1f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Particles added\n");
  EXPECT_EQ(system.emitCursor, kCount);
}

struct AgeSteps {
  std::string name;
  float frameDelta;
  std::vector<float> ages;  // after 0, 1, 2, ... steps
};

void PrintTo(const AgeSteps& steps, std::ostream* out) { *out << steps.name; }

class ParticleAgeTest : public ParticleSystemTest, public testing::WithParamInterface<AgeSteps> {};

TEST_P(ParticleAgeTest, AgeGrowsTenPerSecondUpToTheLifetime) {
  const AgeSteps& steps = GetParam();
  ParticleSystemCuda system;
  system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  system.SetParameters(WithTimeStep(system.parameters, steps.frameDelta));
  for (std::size_t step = 0; step < steps.ages.size(); ++step) {
    if (step > 0) system.Update();
    const std::vector<float4> positions = Positions(system);
    for (std::uint32_t slot : {0u, 12345u, kCount - 1})
      EXPECT_NEAR(positions[slot].w, steps.ages[step], 1e-6f)
          << "slot " << slot << " step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FrameDeltas, ParticleAgeTest,
    testing::Values(AgeSteps{"FiftyHertz", 0.02f, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1}},
                    AgeSteps{"LongFrame", 0.3f, {0, 1, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ParticleSystemTest, UpdateMovesByTheNewVelocityAndSwapsBothArrays) {
  ParticleSystemCuda system;
  system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  ParticleParameters block = WithTimeStep(system.parameters, 0.05f);
  block.acceleration = make_float3(0, -9.81f, 2);
  block.accelerationScale = 0.5f;
  system.SetParameters(block);
  const std::vector<float4> p0 = Positions(system), v0 = Velocities(system);

  system.Update();
  EXPECT_EQ(system.positions->current, 1);
  EXPECT_EQ(system.velocities->current, 1);
  const std::vector<float4> p1 = Positions(system), v1 = Velocities(system);
  for (std::uint32_t i : {0u, 777u, kCount - 1}) {
    const float vy = v0[i].y + -9.81f * 0.5f * 0.05f;
    const float vz = v0[i].z + 2.0f * 0.5f * 0.05f;
    EXPECT_EQ(v1[i].x, v0[i].x);
    EXPECT_EQ(v1[i].y, vy);
    EXPECT_EQ(v1[i].z, vz);
    EXPECT_EQ(v1[i].w, v0[i].w);
    EXPECT_EQ(p1[i].x, p0[i].x + v0[i].x * 0.05f);
    EXPECT_EQ(p1[i].y, p0[i].y + vy * 0.05f);
    EXPECT_EQ(p1[i].z, p0[i].z + vz * 0.05f);
  }
}

TEST_F(ParticleSystemTest, SortByDepthOrdersIndicesByDistanceAlongTheView) {
  ParticleSystemCuda system;
  system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  ParticleParameters block = system.parameters;
  block.viewVector = make_float3(1, 2, -3);
  system.SetParameters(block);
  system.SortByDepth();

  const std::vector<float4> positions = Positions(system);
  const std::vector<unsigned int> order = DrawIndices(system);
  const std::vector<float> keys = DepthKeys(system);
  std::vector<bool> seen(kCount, false);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const float4& p = positions[order[i]];
    ASSERT_EQ(keys[i], -(1 * p.x + 2 * p.y + -3 * p.z)) << "rank " << i;
    if (i > 0) {
      ASSERT_LE(keys[i - 1], keys[i]) << "rank " << i;
    }
    ASSERT_FALSE(seen[order[i]]);
    seen[order[i]] = true;
  }
}

TEST_F(ParticleSystemTest, EqualKeysKeepAscendingIndexOrder) {
  ParticleSystemCuda system;
  system.InitParticles({1, 1, 1}, 0.0f, 1.0f);  // every particle at one point
  system.SortByDepth();
  const std::vector<unsigned int> order = DrawIndices(system);
  for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(ParticleSystemTest, ANewSystemStartsAtCursorZeroAndContinuesTheRandomSequence) {
  std::srand(1);  // the generator's state at program start
  const auto firstCloud = [] {
    ParticleSystemCuda system;
    system.InitParticles({0, 0, 0}, 1.0f, 1.0f);
    system.emitCursor = 1234;
    return Positions(system)[0];
  };
  const float4 first = firstCloud();
  ParticleSystemCuda second;
  EXPECT_EQ(second.emitCursor, 0u);
  second.InitParticles({0, 0, 0}, 1.0f, 1.0f);
  EXPECT_NE(Positions(second)[0].x, first.x) << "the draws go on where the first system left";
  std::srand(1);
  EXPECT_EQ(firstCloud().x, first.x) << "from the start state the same cloud comes again";
}

class StepParticlesTest : public ParticleSystemTest {
 protected:
  void SetUp() override {
    ParticleSystemTest::SetUp();
    geometry = MakeParticleGeometry();
    system = std::make_unique<ParticleSystemCuda>();
    system->InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  }

  std::unique_ptr<VertexGeometry> geometry;
  std::unique_ptr<ParticleSystemCuda> system;
  const Camera camera = LookingAt({0, 0, 5}, {0, 0, -5});
};

TEST_F(StepParticlesTest, FirstFrameEmitsFiveAtTheEmitterAndInstallsTheBuffers) {
  constexpr float kT = 90.0f, kDelta = 0.02f;
  system->StepParticles(kT, kDelta, camera, *geometry);
  EXPECT_EQ(system->emitCursor, 5u);

  const std::vector<float4> positions = Positions(*system);
  const Vec3 emitter = ParticleEmitterPosition(kT);
  // After one step a particle is within its emission radius plus its speed times the step.
  for (std::uint32_t slot = 0; slot < 5; ++slot)
    EXPECT_LE(length(Xyz(positions[slot]) - emitter), 0.1f + 0.2f * kDelta) << "slot " << slot;
  for (std::uint32_t slot = 5; slot < kCount; ++slot) {
    ASSERT_LE(length(Xyz(positions[slot]) - ParticleEmitterBase()), 0.25f + 0.5f * kDelta + kSlack);
    ASSERT_NEAR(positions[slot].w, 10 * kDelta, 1e-6f);
  }

  EXPECT_EQ(geometry->positionBuffer, system->positions->bufferId[system->positions->current]);
  EXPECT_EQ(geometry->texCoordBuffers.at(0),
            system->velocities->bufferId[system->velocities->current]);
  EXPECT_EQ(geometry->indexBuffer, system->drawIndices->bufferId[0]);
  EXPECT_EQ(system->parameters.timeStep, 0.1f) << "the stored parameters stay as constructed";
}

TEST_F(StepParticlesTest, DrawOrderRunsAlongTheViewingDirection) {
  system->StepParticles(90.0f, 0.02f, camera, *geometry);
  const std::vector<float4> positions = Positions(*system);
  const std::vector<unsigned int> order = DrawIndices(*system);
  // The view vector is eye - centre = (0, 0, 10): the key is -10 z, nearest (largest z) first.
  const auto key = [&](unsigned int i) {
    const float4& p = positions[i];
    return -(0.0f * p.x + 0.0f * p.y + 10.0f * p.z);
  };
  for (std::uint32_t i = 1; i < kCount; ++i) {
    ASSERT_LE(key(order[i - 1]), key(order[i])) << "rank " << i;
    if (key(order[i - 1]) == key(order[i])) {
      ASSERT_LT(order[i - 1], order[i]) << "rank " << i;
    }
  }
  EXPECT_GT(positions[order[0]].z, positions[order[kCount - 1]].z);
}

TEST_F(StepParticlesTest, CursorAt49998EmitsTwoAndWraps) {
  system->emitCursor = kCount - 2;
  const std::vector<float4> before = Positions(*system);
  testing::internal::CaptureStdout();
  system->StepParticles(100.0f, 0.02f, camera, *geometry);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Particles added\n");
  EXPECT_EQ(system->emitCursor, 0u);

  const std::vector<float4> positions = Positions(*system);
  const Vec3 emitter = ParticleEmitterPosition(100.0f);
  for (std::uint32_t slot : {kCount - 2, kCount - 1})
    EXPECT_LE(length(Xyz(positions[slot]) - emitter), 0.1f + 0.2f * 0.02f) << "slot " << slot;
  EXPECT_LE(length(Xyz(positions[0]) - Xyz(before[0])), 0.5f * 0.02f + kSlack)
      << "slot 0 waits for the next frame";
}

TEST_F(StepParticlesTest, CurrentBuffersAlternateEveryFrame) {
  for (int frame = 0; frame < 4; ++frame) {
    system->StepParticles(90.0f + frame * 0.02f, 0.02f, camera, *geometry);
    EXPECT_EQ(system->positions->current, (frame + 1) % 2);
    EXPECT_EQ(system->velocities->current, system->positions->current);
    EXPECT_EQ(geometry->positionBuffer, system->positions->bufferId[system->positions->current]);
  }
}

bool SameParticles(const std::vector<float4>& a, const std::vector<float4>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float4)) == 0;
}

// A frame that is not drawn runs the simulation without the depth order.
TEST_F(StepParticlesTest, AdvanceMovesTheParticlesAsAStepDoes) {
  ParticleSystemCuda advanced;
  std::srand(7);
  system->InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  std::srand(7);
  advanced.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
  for (int frame = 0; frame < 3; ++frame) {
    std::srand(100 + frame);
    system->StepParticles(90.0f + frame * 0.02f, 0.02f, camera, *geometry);
    std::srand(100 + frame);
    advanced.Advance(90.0f + frame * 0.02f, 0.02f, camera);
  }
  EXPECT_EQ(advanced.emitCursor, system->emitCursor);
  EXPECT_TRUE(SameParticles(Positions(advanced), Positions(*system)));
  EXPECT_TRUE(SameParticles(Velocities(advanced), Velocities(*system)));
}

TEST_F(StepParticlesTest, AKeptStateStepsOnToTheSameParticles) {
  RestoreRand15Draws(0);  // other tests seed the generator themselves, which its count cannot tell
  system->StepParticles(90.0f, 0.02f, camera, *geometry);
  const ParticleSystemCuda::State kept = system->Keep();
  const std::uint64_t draws = Rand15Draws();
  const auto stepFromKept = [&] {
    for (int frame = 1; frame <= 3; ++frame) system->StepParticles(90.0f + frame * 0.02f, 0.02f, camera, *geometry);
    return Positions(*system);
  };
  const std::vector<float4> first = stepFromKept();
  system = std::make_unique<ParticleSystemCuda>();
  system->Update();  // its other buffers current: the kept particles go into whichever is
  system->Restore(kept);
  RestoreRand15Draws(draws);
  EXPECT_EQ(system->emitCursor, kept.emitCursor);
  EXPECT_TRUE(SameParticles(stepFromKept(), first));
}

template <typename T>
std::string Bytes(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The demo computes the step on a thread of its own while it draws: the buffers come out as the
// one-call step leaves them, bit for bit.
TEST_F(ParticleSystemTest, AStepComputedOnAnotherThreadEqualsTheOneCallStep) {
  const Camera camera = LookingAt({1, 2, 5}, {0, 0, -5});
  struct Result {
    std::string positions, velocities, drawIndices;
  };
  const auto run = [&](bool onAnotherThread) {
    std::srand(7);
    testing::internal::CaptureStdout();
    ParticleSystemCuda system;
    system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
    const std::unique_ptr<VertexGeometry> geometry = MakeParticleGeometry();
    for (int frame = 0; frame < 3; ++frame) {
      const float time = 90.0f + 0.05f * frame;
      if (onAnotherThread) {
        system.BeginStep(time, 0.05f, camera);
        std::thread([&system] { system.ComputeStep(); }).join();
        system.FinishStep(*geometry);
      } else {
        system.StepParticles(time, 0.05f, camera, *geometry);
      }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(geometry->positionBuffer, system.positions->bufferId[system.positions->current]);
    EXPECT_EQ(geometry->indexBuffer, system.drawIndices->bufferId[0]);
    return Result{Bytes(Positions(system)), Bytes(Velocities(system)), Bytes(DrawIndices(system))};
  };
  const Result oneCall = run(false);
  const Result split = run(true);
  EXPECT_TRUE(oneCall.positions == split.positions);
  EXPECT_TRUE(oneCall.velocities == split.velocities);
  EXPECT_TRUE(oneCall.drawIndices == split.drawIndices);
}

TEST(ParticleEmitterTest, BaseIsTheScaledAndMovedModelPoint) {
  const Vec3 base = ParticleEmitterBase();
  EXPECT_NEAR(base.x, -0.418f, 1e-6f);
  EXPECT_NEAR(base.y, 0.2845f, 1e-6f);
  EXPECT_NEAR(base.z, -6.458f, 1e-6f);
}

TEST(ParticleEmitterTest, FollowsTheThreeFrequencyCurve) {
  const Vec3 base = ParticleEmitterBase();
  const Vec3 atZero = ParticleEmitterPosition(0.0f);
  EXPECT_EQ(atZero.x, base.x);
  EXPECT_EQ(atZero.y, base.y);
  EXPECT_EQ(atZero.z, base.z);
  const float t = 2.0f;
  const Vec3 expected = base + 5.0f * Vec3(std::cos(1.24f * t) * std::sin(3.12f * t),
                                           std::sin(2.97f * t) * std::cos(0.81f * t),
                                           std::cos(t) * std::sin(1.231f * t));
  const Vec3 atTwo = ParticleEmitterPosition(t);
  EXPECT_FLOAT_EQ(atTwo.x, expected.x);
  EXPECT_FLOAT_EQ(atTwo.y, expected.y);
  EXPECT_FLOAT_EQ(atTwo.z, expected.z);
}

}  // namespace
}  // namespace lumivane
