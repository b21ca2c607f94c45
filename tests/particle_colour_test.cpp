#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/setup/EffectLooks.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "particles/SparkSplat.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "support/SharedBuffers.h"

namespace lumivane {
namespace {

constexpr int kSize = 200;

// One spark the demo's particle program draws: where it sits beside the emitter's base, how it
// moves and how old it is, and the colour of the age ramp it must show.
struct Spark {
  const char* what;
  Vec3 offset;    // from the emitter's base, where the first burst starts (the camera is 5 away)
  float seconds;  // for a burst spark: since the burst; its speed is its distance over this
  bool trail;     // emitted by the moving emitter: it only moves sideways
  float age;      // the particle's own age (its lifetime is 1)
  Vec3 rampColour;
};

// The burst's sparks go through the whole ramp in 36 seconds; the trail's by their own age.
const Spark kSparks[] = {
    {"burst spark just out", {-0.3f, 0.15f, 3.8f}, 0.3f, false, 1, {0, 1, 0}},
    {"burst spark after 9 s", {-0.1f, 0.15f, 3.8f}, 9, false, 1, {1, 0, 0}},
    {"burst spark after 27 s", {0.1f, 0.15f, 3.8f}, 27, false, 1, {0, 0, 1}},
    {"burst spark after 60 s", {0.3f, 0.15f, 3.8f}, 60, false, 1, {1, 1, 1}},
    {"trail spark at age 0.25", {-0.2f, -0.15f, 3.8f}, 0, true, 0.25f, {1, 0, 0}},
    {"trail spark at age 0.75", {0, -0.15f, 3.8f}, 0, true, 0.75f, {0, 0, 1}},
    {"trail spark at its lifetime", {0.2f, -0.15f, 3.8f}, 0, true, 1, {1, 1, 1}},
};
constexpr std::uint32_t kCount = std::size(kSparks);

// The sparks above drawn as the demo draws them, with its age ramp and material, from a camera in
// front of the emitter's base; the sparks stand between the two, far enough from the base that
// even the oldest burst spark moves faster than the slowest speed the sprites allow for.
class ParticleColourTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::RequireSharedComputeContext());
    light.ambient = {0.2f, 0.2f, 0.2f, 1};
    camera.setViewport(kSize, kSize);
    camera.setPerspective(45, 1, 0.1f, 10);
    camera.setLookAt(ParticleEmitterBase() + Vec3(0, 0, 5), ParticleEmitterBase(), {0, 1, 0});
    BuildSparks();
  }

  // Positions carry the age in w, velocities the lifetime, as the particle system's buffers do;
  // their sprites are built for the camera's view.
  void BuildSparks() {
    std::vector<float4> positions, velocities;
    for (const Spark& spark : kSparks) {
      const Vec3 at = ParticleEmitterBase() + spark.offset;
      positions.push_back(make_float4(at.x, at.y, at.z, spark.age));
      const Vec3 velocity = spark.trail ? Vec3(0.01f, 0, 0)
                                        : normalize(spark.offset) * (length(spark.offset) / spark.seconds);
      velocities.push_back(make_float4(velocity.x, velocity.y, velocity.z, 1));
    }
    std::vector<unsigned int> drawOrder(kCount);
    std::iota(drawOrder.begin(), drawOrder.end(), 0u);
    sprites = std::make_unique<ParticleSprites>(kCount);
    sprites->Begin(camera.view, camera.projection);
    sprites->Build(positions.data(), velocities.data(), drawOrder.data());
  }

  // RGBA8, rows from the bottom; nothing in front of the sparks.
  std::vector<std::uint8_t> Draw() {
    SparkSplat splat(kSize, kSize, *MakeParticleAgeRamp());
    const std::vector<std::uint32_t> farDepth(kSize * kSize, 0xffffffffu);
    splat.Draw(sprites->clipCorners.data(), sprites->sparkValues.data(), kCount,
               SparkLookOf(DefaultMaterial(), light), farDepth.data(), {0, 0, 0, 0});
    return splat.Pixels();
  }

  Vec4 PixelAt(const std::vector<std::uint8_t>& frame, const Vec3& world) const {
    const Vec4 clip = camera.projection * camera.view * Vec4(world.x, world.y, world.z, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kSize);
    const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kSize);
    const std::uint8_t* texel = frame.data() + (static_cast<size_t>(y) * kSize + x) * 4;
    return Vec4(texel[0], texel[1], texel[2], texel[3]) * (1.0f / 255);
  }

  std::unique_ptr<ParticleSprites> sprites;
  Camera camera;
  Light light;
};

TEST_F(ParticleColourTest, SparksShowTheAgeRampsColour) {
  const std::vector<std::uint8_t> frame = Draw();
  for (const Spark& spark : kSparks) {
    SCOPED_TRACE(spark.what);
    const Vec4 pixel = PixelAt(frame, ParticleEmitterBase() + spark.offset);
    ASSERT_GT(pixel.w, 0.0f) << "the spark is drawn";
    const Vec3 colour(pixel.x, pixel.y, pixel.z);
    ASSERT_GT(length(colour), 0.05f);
    EXPECT_GT(dot(normalize(colour), normalize(spark.rampColour)), 0.97f)
        << "shows " << colour.x << ", " << colour.y << ", " << colour.z;
  }
}

}  // namespace
}  // namespace lumivane
