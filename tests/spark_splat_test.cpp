// The sparks written by the compute runtime's threads against the same sparks drawn by the
// rasterizer with the particle program they replace: the demo's cloud, half of it behind a wall
// of scene depth.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/setup/EffectLooks.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "core/TransferTexture.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "particles/SparkSplat.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/VertexGeometry.h"
#include "support/GlReadback.h"
#include "support/SharedBuffers.h"
#include "support/SparkReference.h"

namespace lumivane {
namespace {

// The geometry, the readbacks, the sprites and the splat all take their size from this one count,
// so both ways of drawing handle the same sparks.
constexpr std::uint32_t kCount = ParticleSystemCuda::kParticleCount;
constexpr int kSize = 400;
// Step between frames: 200 frames run from 89 to 89 + 199 * 0.05 = 98.95.
constexpr float kDelta = 0.05f;
constexpr float kStartTime = 89.0f;

class SparkSplatTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::RequireSharedComputeContext());
    program = test::SparkReferenceProgram();
    ASSERT_NE(program->program(), 0u);
    // The corner positions are only zeros that fix the size; BuildCloud hands the real sprites to
    // this geometry through SpriteBuffers.
    geometry = std::make_unique<VertexGeometry>(std::vector<Vec4>(kCount * ParticleSprites::kCornersPerSprite),
                                                std::vector<Vec3>(), std::vector<Vec2>(), std::vector<Vec4>(),
                                                std::vector<Vec4>(), SpriteCornerIndices(kCount));
    test::UseSparkReferenceProgram(*geometry, *program);
    ramp = MakeParticleAgeRamp();
    renderer.loadTransferTexture(ramp);
    // The same ramp reaches the reference as a texture of its geometry and the splat through its
    // constructor. Material and light are likewise shared by both, so a change to their values
    // here moves both pictures.
    geometry->textures[0] = ramp;
    material = std::make_shared<Material>();
    material->ambient = {0.1f, 0.1f, 0.1f, 1};
    material->diffuse = {0.9f, 0.9f, 0.9f, 1};
    material->specular = {0.9f, 0.9f, 0.9f, 1};
    geometry->material = material;
    light.position = {20, 40, 0};
    light.ambient = {0.1f, 0.1f, 0.1f, 1};
    light.diffuse = {0.8f, 0.8f, 0.8f, 1};
    light.specular = {1, 1, 1, 1};
    light.specularExponent = 10;
    root = std::make_unique<SceneNode>(geometry.get());

    camera.setViewport(kSize, kSize);
    camera.setPerspective(45, 1, 0.1f, 100);
    const Vec3 base = ParticleEmitterBase();
    // The eye ends up about (0, 0.59, 2.94) from the emitter, 3 units away and slightly above it.
    camera.setLookAt(base + normalize(Vec3(0, 0.2f, 1)) * 3.0f, base, {0, 1, 0});
    target = std::make_shared<FBO>(kSize, kSize, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
  }

  // The buffers go first, so that a GL error raised by releasing them still shows in the check.
  void TearDown() override {
    buffers.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The demo's cloud after `frames` frames of the effect, as its sprites for the camera.
  void BuildCloud(int frames) {
    // A new system for each call: the frame counts do not add up from one cloud to the next.
    ParticleSystemCuda system;
    system.InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
    VertexGeometry points{std::vector<Vec4>(kCount), std::vector<Vec3>(kCount), std::vector<Vec2>(kCount),
                          std::vector<Vec4>(), std::vector<Vec4>(), std::vector<std::uint32_t>(kCount)};
    for (int frame = 0; frame < frames; ++frame)
      system.StepParticles(kStartTime + frame * kDelta, kDelta, camera, points);
    const auto positions = test::ReadGlBuffer<float4>(system.positions->bufferId[system.positions->current], kCount);
    const auto velocities =
        test::ReadGlBuffer<float4>(system.velocities->bufferId[system.velocities->current], kCount);
    const auto order = test::ReadGlBuffer<unsigned int>(system.drawIndices->bufferId[0], kCount);
    sprites = std::make_unique<ParticleSprites>(kCount);
    sprites->Begin(camera.view, camera.projection);
    sprites->Build(positions.data(), velocities.data(), order.data());
    // Releasing the old buffers first matters: assignment alone would build the new ones on the
    // shared geometry and only then run the old ones' destructor.
    buffers.reset();
    buffers = std::make_unique<test::SpriteBuffers>(*sprites, *geometry);
  }

  // The scene's depth: far on the right half, on the left half just before the cloud's middle.
  void PlaceWall() {
    const Vec4 clip = camera.projection * camera.view * Vec4(ParticleEmitterBase(), 1);
    // Window depth of the emitter base, from [-1, 1] to [0, 1]. With a standard GL projection,
    // near 0.1, far 100 and distance 3 give about 0.968.
    const float wall = clip.z / clip.w * 0.5f + 0.5f;
    std::vector<float> depth(kSize * kSize);
    // Columns 0 to 199 get the wall; the others get 1, the far plane, which hides nothing. Every
    // texel is rewritten, so no depth is left from an earlier round.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) depth[y * kSize + x] = x < kSize / 2 ? wall : 1.0f;
    glBindTexture(GL_TEXTURE_2D, target->depthTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // Needs BuildCloud and PlaceWall first. The clear to zero matches the zeros given to the splat
  // and lets Compare tell lit pixels by their alpha.
  std::vector<std::uint8_t> DrawnByTheRasterizer() {
    RenderPass pass = test::SparkReferencePass(*root, camera, light, target);
    renderer.setClearColour(0, 0, 0, 0);
    renderer.renderPass(&pass);
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    glBindTexture(GL_TEXTURE_2D, target->firstName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
  }

  // Depth as integers over the full 32-bit range, where 1.0 reads as 0xFFFFFFFF. The test calls
  // this after the reference pass, so the comparison relies on that pass leaving the wall's depth
  // as it was.
  std::vector<std::uint32_t> SceneDepth() const {
    std::vector<std::uint32_t> depth(kSize * kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return depth;
  }

  // Works from the arrays of the sprites that also filled the reference's buffers, so a difference
  // comes from the drawing and not from the cloud.
  std::vector<std::uint8_t> Splatted() {
    SparkSplat splat(kSize, kSize, *ramp);
    const std::vector<std::uint32_t> depth = SceneDepth();
    splat.Draw(sprites->clipCorners.data(), sprites->sparkValues.data(), kCount, SparkLookOf(*material, light),
               depth.data(), {0, 0, 0, 0});
    return splat.Pixels();
  }

  std::unique_ptr<Shader> program;
  // Declared before `root`, which is built on a raw pointer to it: members are destroyed in
  // reverse order, so the node goes first.
  std::unique_ptr<VertexGeometry> geometry;
  std::unique_ptr<SceneNode> root;
  std::unique_ptr<ParticleSprites> sprites;
  std::unique_ptr<test::SpriteBuffers> buffers;
  TransferTexturePtr ramp;
  MaterialPtr material;
  RendererOpenGL renderer;
  Camera camera;
  Light light;
  FBOPtr target;
};

struct Difference {
  int largest = 0;
  int channelsOff = 0;  // by more than one level
  int lit = 0;          // pixels the rasterizer lit
};

// Expects both pictures in the same size and channel order. Channels at 100 and 102 raise
// `largest` to 2 and count as one off; 100 and 101 only raise `largest` to 1. One pixel can add
// four to `channelsOff` but only one to `lit`.
Difference Compare(const std::vector<std::uint8_t>& drawn, const std::vector<std::uint8_t>& splatted) {
  Difference difference;
  for (size_t pixel = 0; pixel < drawn.size() / 4; ++pixel) {
    if (drawn[pixel * 4 + 3] > 0) ++difference.lit;
    for (int c = 0; c < 4; ++c) {
      const int off = std::abs(int(drawn[pixel * 4 + c]) - int(splatted[pixel * 4 + c]));
      difference.largest = std::max(difference.largest, off);
      if (off > 1) ++difference.channelsOff;
    }
  }
  return difference;
}

TEST_F(SparkSplatTest, WritesThePixelsTheRasterizerDrew) {
  for (int frames : {10, 60, 200}) {
    SCOPED_TRACE("after " + std::to_string(frames) + " frames");
    BuildCloud(frames);
    PlaceWall();
    const std::vector<std::uint8_t> drawn = DrawnByTheRasterizer();
    const Difference difference = Compare(drawn, Splatted());
    // Without this, two empty pictures would agree and the test would pass.
    EXPECT_GT(difference.lit, 2000) << "the camera sees the cloud";
    // Where thousands of sparks overlap, the two blenders' roundings part by a few levels.
    EXPECT_LE(difference.largest, 4);
    // The bound grows with the cloud: 5000 lit pixels, with 20000 channels, allow 100 channels off
    // by more than one level.
    EXPECT_LE(difference.channelsOff, difference.lit / 50);
  }
}

}  // namespace
}  // namespace lumivane
