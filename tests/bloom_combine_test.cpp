// The bloom combine program on flat inputs: the scene plus the glow of the four levels, tone
// mapped so that a bright glow rolls off below white instead of clipping.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/setup/ProgramInterfaces.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"
#include "support/GlReadback.h"
#include "support/GlTestContext.h"
#include "support/ScreenQuadPass.h"

namespace lumivane {
namespace {

constexpr int kSize = 16;

FBOPtr FlatTarget(float value) {
  auto target = std::make_shared<FBO>(kSize, kSize, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
  glClearColor(value, value, value, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return target;
}

// The combined grey level over a flat scene and four flat glow levels.
float CombineQuietly(float scene, float glow) {
  Shader program("../shader/bloom_combine");
  program.bindFragmentOutput("out_color");
  FBOPtr output = FlatTarget(0);
  VertexGeometryPtr quad = makeScreenQuad();
  for (int unit = 0; unit < 4; ++unit) quad->textures[unit] = FlatTarget(glow);
  quad->textures[4] = FlatTarget(scene);
  const ProgramInterface& interface = ProgramInterfaceOf("bloom_combine");
  quad->setShader(&program, 0);
  quad->resolveAttributes(0, interface.attributes);
  quad->resolveUniforms(0, interface.uniforms);
  test::DrawScreenQuad(*quad, output);
  const std::vector<Vec4> texels = test::ReadTexture2D(output->GetTexName());
  return texels.at(kSize * kSize / 2 + kSize / 2).x;
}

// The same, its objects' console lines kept out of the test's output.
float Combine(float scene, float glow) {
  float combined = 0;
  test::CaptureConsole([&] { combined = CombineQuietly(scene, glow); });
  return combined;
}

class BloomCombineTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

TEST_F(BloomCombineTest, WithoutGlowADimSceneStaysAsItIs) {
  for (float scene : {0.0f, 0.25f, 0.5f}) EXPECT_NEAR(Combine(scene, 0), scene, 1e-4f) << scene;
}

TEST_F(BloomCombineTest, BrighterGlowIsBrighterAndNeverReachesWhite) {
  float previous = Combine(0.6f, 0);
  for (float glow : {0.1f, 0.3f, 0.6f, 1.0f}) {
    const float combined = Combine(0.6f, glow);
    EXPECT_GT(combined, previous) << glow;
    EXPECT_LT(combined, 1.0f) << glow;
    previous = combined;
  }
}

}  // namespace
}  // namespace lumivane
