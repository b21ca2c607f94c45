// The glow levels made by the compute runtime's threads against the screen passes they replace:
// the image halved by copies into ever smaller targets, each level blurred by the bloom blur
// program. The images are made of 2 x 2 blocks of equal texels, so that the first, nearest-filtered
// halving may take any texel of a block: the rasterizer's choice there rests on the rounding of
// its interpolated coordinates.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/setup/ProgramInterfaces.h"
#include "app/setup/SetupRecipe.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "particles/BloomPyramid.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"
#include "support/ScreenQuadPass.h"

namespace lumivane {
namespace {

constexpr int kSize = 64;
constexpr float kTapStep = 1.2f;  // texels between the blur's taps, at every level

using Image = std::vector<std::uint8_t>;

FBOPtr Target(int size, GLenum filter) {
  return std::make_shared<FBO>(size, size, false, GL_RGBA8, filter, filter, 0, 1);
}

Image ReadRgba8(const FBO& target, int size) {
  Image texels(static_cast<size_t>(size) * size * 4);
  glBindTexture(GL_TEXTURE_2D, target.firstName);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels;
}

// The screen passes, as the demo drew them.
class ReferenceChain {
 public:
  ReferenceChain() {
    test::CaptureConsole([&] {
      copy_ = std::make_unique<Shader>("../shader/pass_texture");
      copy_->bindFragmentOutput("out_color");
      blur_ = std::make_unique<Shader>(std::string(LUMIVANE_TEST_DATA) + "/particles/bloom_blur");
      blur_->bindFragmentOutput("out_color");
    });
  }

  std::vector<Image> BlurredLevels(const Image& image) {
    std::vector<FBOPtr> sharp;
    sharp.push_back(Target(kSize, GL_NEAREST));
    glBindTexture(GL_TEXTURE_2D, sharp[0]->firstName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int level = 1; level < BloomPyramid::kLevels; ++level) {
      sharp.push_back(Target(kSize >> level, GL_LINEAR));
      Draw(*copy_, ProgramInterfaceOf("pass_texture").uniforms, sharp[level - 1], sharp[level], nullptr);
    }
    std::vector<Image> blurred;
    for (int level = 0; level < BloomPyramid::kLevels; ++level) {
      const int size = kSize >> level;
      FBOPtr target = Target(size, level == 0 ? GL_NEAREST : GL_LINEAR);
      const float step = kTapStep / static_cast<float>(size);
      const float offset[2] = {step, step};
      Draw(*blur_, {{"rotation_matrix", 8}, {"tex0", 17}}, sharp[level], target, offset);
      blurred.push_back(ReadRgba8(*target, size));
    }
    return blurred;
  }

 private:
  // One screen quad reading source, drawn into target; offset, when given, is its "offset".
  void Draw(Shader& program, const NameMap& uniforms, const FBOPtr& source, const FBOPtr& target,
            const float* offset) {
    VertexGeometryPtr quad = makeScreenQuad();
    quad->textures[0] = source;
    quad->setShader(&program, 0);
    quad->resolveAttributes(0, {{"in_position", 0}, {"in_texCoord", 2}});
    quad->resolveUniforms(0, uniforms);
    if (offset) {
      quad->customUniforms.resize(1);
      AddCustomUniform(*quad, 0, "offset", kUniformVec2, offset);
      quad->resolveCustomUniforms(0);
    }
    test::DrawScreenQuad(*quad, target);
  }

  std::unique_ptr<Shader> copy_, blur_;
};

// Random texels in 2 x 2 blocks; litShare of the blocks hold anything, the others are zero.
Image BlockImage(double litShare, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> texel(0, 255);
  std::bernoulli_distribution lit(litShare);
  Image image(static_cast<size_t>(kSize) * kSize * 4, 0);
  for (int by = 0; by < kSize; by += 2)
    for (int bx = 0; bx < kSize; bx += 2) {
      if (!lit(random)) continue;
      const std::uint8_t colour[4] = {static_cast<std::uint8_t>(texel(random)), static_cast<std::uint8_t>(texel(random)),
                                      static_cast<std::uint8_t>(texel(random)), static_cast<std::uint8_t>(texel(random))};
      for (int y = by; y < by + 2; ++y)
        for (int x = bx; x < bx + 2; ++x)
          for (int c = 0; c < 4; ++c) image[(static_cast<size_t>(y) * kSize + x) * 4 + c] = colour[c];
    }
  return image;
}

class BloomPyramidTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

// Each filtered tap and the blur's sum are rounded to 8 bits; the rasterizer's filter and float sum
// now and then round a tap the other way, never by more than one level.
TEST_F(BloomPyramidTest, LevelsEqualTheScreenPassesWithinARoundingOfTheSum) {
  struct Case {
    const char* what;
    double litShare;
  };
  const Case cases[] = {{"every block lit", 1.0}, {"a few blocks lit among empty rows", 0.02}, {"nothing lit", 0.0}};
  ReferenceChain reference;
  BloomPyramid pyramid(kSize);
  unsigned seed = 1;
  for (const Case& c : cases) {
    const Image image = BlockImage(c.litShare, seed++);
    pyramid.Build(image.data());
    const std::vector<Image> expected = reference.BlurredLevels(image);
    for (int level = 0; level < BloomPyramid::kLevels; ++level) {
      const Image& actual = pyramid.Blurred(level);
      ASSERT_EQ(actual.size(), expected[level].size());
      size_t offByOne = 0;
      for (size_t i = 0; i < actual.size(); ++i) {
        const int difference = std::abs(actual[i] - expected[level][i]);
        ASSERT_LE(difference, 1) << c.what << ", level " << level << ", byte " << i;
        offByOne += difference;
      }
      EXPECT_LE(offByOne * 10, actual.size()) << c.what << ", level " << level;
    }
  }
}

TEST_F(BloomPyramidTest, BuildingAgainForgetsTheImageBefore) {
  BloomPyramid pyramid(kSize);
  pyramid.Build(BlockImage(1.0, 7).data());
  const Image empty(static_cast<size_t>(kSize) * kSize * 4, 0);
  pyramid.Build(empty.data());
  for (int level = 0; level < BloomPyramid::kLevels; ++level)
    for (std::uint8_t texel : pyramid.Blurred(level)) ASSERT_EQ(texel, 0) << "level " << level;
}

}  // namespace
}  // namespace lumivane
