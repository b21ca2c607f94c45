#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/setup/EffectLooks.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"
#include "support/GlReadback.h"
#include "support/SharedBuffers.h"
#include "support/SparkReference.h"

namespace lumivane {
namespace {

constexpr std::uint32_t kCount = ParticleSystemCuda::kParticleCount;
constexpr std::uint32_t kCorners = ParticleSprites::kCornersPerSprite;

Vec4 AsVec4(const float4& v) { return {v.x, v.y, v.z, v.w}; }

struct BuiltSprites {
  std::vector<float4> clip, values;
};

BuiltSprites Build(ParticleSprites& sprites, const Mat4& modelView, const Mat4& projection,
                 const std::vector<float4>& positions, const std::vector<float4>& velocities,
                 const std::vector<unsigned int>& order) {
  sprites.Begin(modelView, projection);
  sprites.Build(positions.data(), velocities.data(), order.data());
  return {sprites.clipCorners, sprites.sparkValues};
}

std::unique_ptr<VertexGeometry> SpriteGeometry(std::uint32_t sprites) {
  return std::make_unique<VertexGeometry>(std::vector<Vec4>(sprites * kCorners), std::vector<Vec3>(),
                                          std::vector<Vec2>(), std::vector<Vec4>(), std::vector<Vec4>(),
                                          SpriteCornerIndices(sprites));
}

// The installed buffers belong to the sprites; detach them before either goes.
void Detach(VertexGeometry& geometry) {
  geometry.positionBuffer = 0;
  geometry.texCoordBuffers[0] = 0;
  geometry.indexBuffer = 0;
}

TEST(SpriteCornerIndicesTest, OneTriangleASpriteOverItsOwnThreeCorners) {
  EXPECT_EQ(SpriteCornerIndices(3), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// One spark with no view and no projection, so that its corners come out where they lie in view
// space: centre + right x + up y for the triangle's corner offsets (x, y) = (-1, -1), (3, -1), (-1, 3)
// around the quad from -1 to 1.
struct SparkShape {
  const char* what;
  Vec4 position;  // age in w
  Vec4 velocity;  // lifetime in w
  Vec2 right, up;
  float ramp, trail;
  float thinning;  // seconds since the burst: the distance from its centre over the speed
};

const SparkShape kShapes[] = {
    // No upward speed: a spark of the emitter's trail, twice its size while newborn.
    {"a resting newborn trail spark", {0.5f, 0.25f, -2, 0}, {0, 0, 0, 1}, {0.1f, 0}, {0, 0.1f}, 0, 1, 91.0334f},
    {"a trail spark at its lifetime, stretched along its sideways motion", {0.5f, 0.25f, -2, 1}, {0.5f, 0, 0, 1},
     {0.075f, 0}, {0, 0.05f}, 1, 1, 9.10334f},
    {"a burst spark flying up, stretched twice and turned", {-0.418f, 7.4845f, -6.458f, 1}, {0, 2, 0, 1},
     {0, 0.04f}, {-0.02f, 0}, 0.1f, 0, 3.6f},
};

class ParticleSpriteShapeTest : public testing::TestWithParam<SparkShape> {
 protected:
  void SetUp() override { ASSERT_TRUE(test::RequireSharedComputeContext()); }
};

TEST_P(ParticleSpriteShapeTest, CornersAroundTheCentreWithTheSparksValues) {
  const SparkShape& shape = GetParam();
  ParticleSprites sprites(1);
  const float4 p = make_float4(shape.position.x, shape.position.y, shape.position.z, shape.position.w);
  const float4 v = make_float4(shape.velocity.x, shape.velocity.y, shape.velocity.z, shape.velocity.w);
  const BuiltSprites built = Build(sprites, Mat4(), Mat4(), {p}, {v}, {0});

  const float offsets[kCorners][2] = {{-1, -1}, {3, -1}, {-1, 3}};
  for (std::uint32_t k = 0; k < kCorners; ++k) {
    SCOPED_TRACE(k);
    const Vec4 corner = AsVec4(built.clip[k]);
    EXPECT_NEAR(corner.x, p.x + shape.right.x * offsets[k][0] + shape.up.x * offsets[k][1], 1e-6f);
    EXPECT_NEAR(corner.y, p.y + shape.right.y * offsets[k][0] + shape.up.y * offsets[k][1], 1e-6f);
    EXPECT_EQ(corner.z, p.z);
    EXPECT_EQ(corner.w, 1.0f);
    const Vec4 values = AsVec4(built.values[k]);
    EXPECT_NEAR(values.x, shape.ramp, 1e-5f) << "ramp position";
    EXPECT_EQ(values.y, shape.trail);
    EXPECT_NEAR(values.z, shape.thinning, 1e-4f) << "seconds since the burst";
    EXPECT_EQ(values.w, static_cast<float>(k)) << "the corner's number";
  }
}

INSTANTIATE_TEST_SUITE_P(Sparks, ParticleSpriteShapeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<SparkShape>& info) {
                           return "Spark" + std::to_string(info.index);
                         });

TEST(ParticleSpriteOrderTest, SpritesComeInDrawOrder) {
  ASSERT_TRUE(test::RequireSharedComputeContext());
  ParticleSprites sprites(3);
  const std::vector<float4> positions = {make_float4(1, 0, 0, 1), make_float4(2, 0, 0, 1), make_float4(3, 0, 0, 1)};
  const std::vector<float4> velocities(3, make_float4(0, 0, 0, 1));
  const BuiltSprites built = Build(sprites, Mat4(), Mat4(), positions, velocities, {2, 0, 1});
  const float centres[] = {3, 1, 2};
  for (int sprite = 0; sprite < 3; ++sprite) {
    // Corner 0 lies at the quad's corner (-1, -1), corner 1 three of the quad's half widths right.
    const float4& first = built.clip[sprite * kCorners];
    const float4& second = built.clip[sprite * kCorners + 1];
    EXPECT_FLOAT_EQ((3 * first.x + second.x) / 4, centres[sprite]) << "sprite " << sprite;
  }
}

// The demo's sparks drawn twice from one state of the particle system, blended over a clear
// target with the sparks' reference program: as points grown into quads by the geometry program
// the sprites replace (a test fixture), and as the sprites the particle step builds.
class ParticleSpriteFramesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::RequireSharedComputeContext());
    spriteProgram = test::SparkReferenceProgram();
    test::CaptureConsole([&] {
      pointProgram = std::make_unique<Shader>(std::string(LUMIVANE_TEST_DATA) + "/particles/points_grown_to_quads");
      pointProgram->bindFragmentOutput("out_color");
    });
    ASSERT_NE(spriteProgram->program(), 0u);
    ASSERT_NE(pointProgram->program(), 0u);
    ramp = MakeParticleAgeRamp();
    renderer.loadTransferTexture(ramp);

    spriteGeometry = SpriteGeometry(kCount);
    test::UseSparkReferenceProgram(*spriteGeometry, *spriteProgram);
    spriteGeometry->textures[0] = ramp;

    pointGeometry = std::make_unique<VertexGeometry>(
        std::vector<Vec4>(kCount), std::vector<Vec3>(kCount), std::vector<Vec2>(kCount), std::vector<Vec4>(),
        std::vector<Vec4>(), std::vector<std::uint32_t>(kCount));
    pointGeometry->drawMode = Geometry::kPoints;
    pointGeometry->setShader(pointProgram.get(), 0);
    pointGeometry->resolveAttributes(0, {{"in_position", kAttributePosition}, {"in_velocity", kAttributeTexCoord}});
    NameMap uniforms = test::SparkReferenceUniforms();
    uniforms.insert({{"model_matrix", kUniformModel}, {"view_matrix", kUniformView},
                     {"projection_matrix", kUniformProjection}});
    pointGeometry->resolveUniforms(0, uniforms);
    pointGeometry->textures[0] = ramp;

    system = std::make_unique<ParticleSystemCuda>();
    system->InitParticles(ParticleEmitterBase(), 0.25f, 1.0f);
    sprites = std::make_unique<ParticleSprites>(kCount);
    light.ambient = {0.2f, 0.2f, 0.2f, 1};
  }

  void TearDown() override {
    if (pointGeometry) Detach(*pointGeometry);
    spriteBuffers.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  void AimCamera(int size, float distance) {
    camera.setViewport(size, size);
    camera.setPerspective(45, 1, 0.1f, 100);
    const Vec3 base = ParticleEmitterBase();
    camera.setLookAt(base + normalize(Vec3(0.3f, 0.2f, 1)) * distance, base, {0, 1, 0});
  }

  // The system's state after the frames, installed in both geometries.
  void RunFrames(int frames) {
    constexpr float kDelta = 0.02f;
    for (int frame = 0; frame < frames; ++frame)
      system->StepParticles(89.0f + frame * kDelta, kDelta, camera, *pointGeometry);
    Build(*sprites, camera.view, camera.projection,
          test::ReadGlBuffer<float4>(pointGeometry->positionBuffer, kCount),
          test::ReadGlBuffer<float4>(pointGeometry->texCoordBuffers.at(0), kCount),
          test::ReadGlBuffer<unsigned int>(pointGeometry->indexBuffer, kCount));
    spriteBuffers = std::make_unique<test::SpriteBuffers>(*sprites, *spriteGeometry);
  }

  std::vector<Vec4> Draw(VertexGeometry& geometry) {
    SceneNode root(&geometry);
    FBOPtr target = std::make_shared<FBO>(camera.width, camera.height, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
    RenderPass pass = test::SparkReferencePass(root, camera, light, target);
    pass.state.depthTests = false;
    renderer.setClearColour(0, 0, 0, 0);
    renderer.renderPass(&pass);
    return test::ReadTexture2D(target->firstName);
  }

  std::unique_ptr<Shader> spriteProgram, pointProgram;
  std::unique_ptr<VertexGeometry> spriteGeometry, pointGeometry;
  std::unique_ptr<ParticleSystemCuda> system;
  std::unique_ptr<ParticleSprites> sprites;
  std::unique_ptr<test::SpriteBuffers> spriteBuffers;
  TransferTexturePtr ramp;
  RendererOpenGL renderer;
  Camera camera;
  Light light;
};

struct FrameCase {
  const char* what;
  int size;
  float distance;
  int frames;
};

class ParticleSpriteFramesCaseTest : public ParticleSpriteFramesTest,
                                   public testing::WithParamInterface<FrameCase> {};

TEST_P(ParticleSpriteFramesCaseTest, SpritesDrawTheFrameTheGeometryProgramDrew) {
  const FrameCase& frameCase = GetParam();
  AimCamera(frameCase.size, frameCase.distance);
  RunFrames(frameCase.frames);
  const std::vector<Vec4> before = Draw(*pointGeometry);
  const std::vector<Vec4> after = Draw(*spriteGeometry);

  int covered = 0, coverageDiffers = 0;
  float largest = 0;
  for (std::size_t p = 0; p < before.size(); ++p) {
    covered += before[p].w > 0;
    coverageDiffers += (before[p].w > 0) != (after[p].w > 0);
    for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(before[p][c] - after[p][c]));
  }
  ASSERT_GT(covered, static_cast<int>(before.size()) / 20) << "the camera sees the sparks";
  // Corners computed on the CPU may round differently: allow a pixel at a spark's edge in a
  // thousand, and colours within a quarter of an 8-bit level.
  EXPECT_LE(coverageDiffers, covered / 1000) << "of " << covered << " covered pixels";
  EXPECT_LT(largest, 1.0f / 1024);
}

const FrameCase kFrameCases[] = {
    {"the first burst close up", 256, 3, 10},
    {"the burst spread and the trail", 400, 8, 120},
};

INSTANTIATE_TEST_SUITE_P(Views, ParticleSpriteFramesCaseTest, testing::ValuesIn(kFrameCases),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                           return info.index == 0 ? std::string("FirstBurstCloseUp") : std::string("SpreadBurstAndTrail");
                         });

}  // namespace
}  // namespace lumivane
