#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FBO.h"
#include "core/FBOCubeMap.h"
#include "scene/RendererOpenGL.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

GLint ColourAttachment(GLuint framebuffer, GLenum attachment) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLint name = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return name;
}

bool HasAnisotropy() {
  return GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic;
}

float MaxAnisotropy() {
  float maximum = 0;
  if (HasAnisotropy()) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
  return maximum;
}

std::string AnisotropyLine() {
  std::ostringstream line;
  line << "Anistropic: " << MaxAnisotropy() << "\n";
  return line.str();
}

class FboTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

TEST_F(FboTest, SingleTargetIsACompleteTwoDimensionalTexture) {
  CaptureStdout();
  auto fbo = std::make_unique<FBO>(32, 16, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
  EXPECT_EQ(GetCapturedStdout(), "CREATE FBO\n" + AnisotropyLine());
  EXPECT_EQ(fbo->kind, kTexture2D);
  EXPECT_EQ(fbo->current, 0);
  EXPECT_EQ(fbo->layerCount, 1);
  EXPECT_EQ(fbo->format, static_cast<GLenum>(GL_RGBA));
  EXPECT_EQ(fbo->GetTexName(), fbo->firstName);
  EXPECT_NE(fbo->firstName, 0u);
  EXPECT_EQ(fbo->secondName, 0u);
  EXPECT_EQ(fbo->secondFramebuffer, 0u);
  EXPECT_EQ(ColourAttachment(fbo->framebuffer, GL_COLOR_ATTACHMENT0),
            static_cast<GLint>(fbo->firstName));
  EXPECT_EQ(ColourAttachment(fbo->framebuffer, GL_DEPTH_ATTACHMENT),
            static_cast<GLint>(fbo->depthTexture));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo->framebuffer);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  const GLuint colour = fbo->firstName, depth = fbo->depthTexture;
  CaptureStdout();
  fbo.reset();
  EXPECT_EQ(GetCapturedStdout(), "!!DELETE FBO\n");
  EXPECT_FALSE(glIsTexture(colour));
  EXPECT_FALSE(glIsTexture(depth));
}

TEST_F(FboTest, TwoColourTexturesGiveTwoDrawBuffersAndOneExtraTexture) {
  CaptureStdout();
  FBO fbo(16, 16, false, GL_RGBA16F, GL_LINEAR, GL_LINEAR, 0, 2);
  GetCapturedStdout();
  const std::vector<GLenum> expected = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  EXPECT_EQ(fbo.drawBuffers, expected);
  ASSERT_EQ(fbo.extraColourTextures.size(), 1u);
  const TexturePtr& extra = fbo.extraColourTextures[0];
  EXPECT_EQ(extra->kind, kTexture2D);
  EXPECT_NE(extra->firstName, 0u);
  EXPECT_NE(extra->firstName, fbo.firstName);
  EXPECT_EQ(ColourAttachment(fbo.framebuffer, GL_COLOR_ATTACHMENT1),
            static_cast<GLint>(extra->firstName));
}

TEST_F(FboTest, DoubleBufferedTargetHasTwoDistinctSets) {
  CaptureStdout();
  FBO fbo(16, 16, true, GL_RGBA32F, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 2, 1);
  EXPECT_EQ(GetCapturedStdout(), "CREATE FBO\n" + AnisotropyLine() + AnisotropyLine());
  EXPECT_EQ(fbo.current, 0);
  EXPECT_NE(fbo.framebuffer, 0u);
  EXPECT_NE(fbo.secondFramebuffer, 0u);
  EXPECT_NE(fbo.framebuffer, fbo.secondFramebuffer);
  EXPECT_NE(fbo.firstName, fbo.secondName);
  EXPECT_NE(fbo.depthTexture, fbo.secondDepthTexture);
  EXPECT_NE(fbo.secondName, 0u);
  EXPECT_NE(fbo.secondDepthTexture, 0u);
  EXPECT_EQ(ColourAttachment(fbo.secondFramebuffer, GL_COLOR_ATTACHMENT0),
            static_cast<GLint>(fbo.secondName));
  EXPECT_EQ(ColourAttachment(fbo.secondFramebuffer, GL_DEPTH_ATTACHMENT),
            static_cast<GLint>(fbo.secondDepthTexture));
  EXPECT_EQ(fbo.writtenFramebuffer(), fbo.framebuffer);
  fbo.flip();
  EXPECT_EQ(fbo.writtenFramebuffer(), fbo.secondFramebuffer);
}

// Without the extension neither the limit nor the parameter may be touched (that would raise a
// GL error, which TearDown would see); with it every texture of every set has the maximum.
TEST_F(FboTest, MipmapModeTwoSetsTheMaximumAnisotropyOnEveryTexture) {
  CaptureStdout();
  FBO fbo(16, 16, true, GL_RGBA32F, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 2, 1);
  GetCapturedStdout();
  if (!HasAnisotropy()) GTEST_SKIP() << "the context has no anisotropic filtering";
  for (GLuint texture : {fbo.firstName, fbo.secondName, fbo.depthTexture, fbo.secondDepthTexture}) {
    glBindTexture(GL_TEXTURE_2D, texture);
    float anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, static_cast<float>(static_cast<int>(MaxAnisotropy()))) << texture;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(FboTest, CubeMapTargetIsBoundAsACubeMap) {
  CaptureStdout();
  auto cube = std::make_shared<FBOCubeMap>();
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out, "!Texture FBO: " + std::to_string(cube->firstName) + "\n");
  EXPECT_EQ(cube->kind, kTextureCubeMap);
  EXPECT_EQ(cube->width, 256);
  EXPECT_EQ(cube->height, 256);
  EXPECT_EQ(cube->layerCount, 6);
  EXPECT_FALSE(cube->doubleBuffered);
  EXPECT_EQ(cube->drawBuffers, std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
  GLint face = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, cube->framebuffer);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
  EXPECT_EQ(face, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);  // the last face stays attached
  cube->attachFace(2);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
  EXPECT_EQ(face, GL_TEXTURE_CUBE_MAP_POSITIVE_Y);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  RendererOpenGL renderer;
  renderer.bindTexture(cube, 3);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(cube->firstName));
  renderer.unbindTexture(cube, 3);
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ(bound, 0);
  glActiveTexture(GL_TEXTURE0);
}

// A whole-target triangle at one depth and in one colour, from a program of its own.
class FlatTriangle {
 public:
  FlatTriangle() {
    const char* vertex =
        "#version 330 core\nuniform float depth;\n"
        "void main() { vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
        "  gl_Position = vec4(p, depth, 1.0); }\n";
    const char* fragment =
        "#version 330 core\nuniform vec4 colour;\nout vec4 out_color;\nvoid main() { out_color = colour; }\n";
    program_ = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
      const GLuint shader = glCreateShader(type);
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      glAttachShader(program_, shader);
      glDeleteShader(shader);
    }
    glLinkProgram(program_);
    glGenVertexArrays(1, &vertexArray_);
  }
  ~FlatTriangle() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
  }
  void draw(float depth, float red) const {
    glUseProgram(program_);
    glUniform1f(glGetUniformLocation(program_, "depth"), depth);
    glUniform4f(glGetUniformLocation(program_, "colour"), red, 0, 0, 1);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
  }

 private:
  GLuint program_ = 0, vertexArray_ = 0;
};

// Texel (0, 0) of a target's colour (red) or depth texture.
float FirstTexel(GLuint texture, GLenum format) {
  std::vector<float> texels(16 * 16);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels[0];
}

// What the sparks are drawn through: one target's colour over another's depth, which a pass
// with depth writes off tests against and leaves as it was.
TEST_F(FboTest, AFramebufferOverOtherTargetsTexturesOnlyTestsTheirDepthAndDeletesNeither) {
  CaptureStdout();
  auto colour = std::make_unique<FBO>(16, 16, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
  auto depth = std::make_unique<FBO>(16, 16, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
  FBOPtr over = FBO::overTexturesOf(*colour, *depth);
  GetCapturedStdout();
  EXPECT_EQ(over->firstName, colour->firstName);
  EXPECT_EQ(over->depthTexture, depth->depthTexture);
  EXPECT_EQ(ColourAttachment(over->framebuffer, GL_COLOR_ATTACHMENT0), static_cast<GLint>(colour->firstName));
  EXPECT_EQ(ColourAttachment(over->framebuffer, GL_DEPTH_ATTACHMENT), static_cast<GLint>(depth->depthTexture));
  // The depth it tests keeps its version: the passes that sample it need not draw again.
  EXPECT_EQ(over->writtenTextures(), std::vector<GLuint>{colour->firstName});

  glViewport(0, 0, 16, 16);
  glBindFramebuffer(GL_FRAMEBUFFER, depth->framebuffer);
  glClearDepth(0.5);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  glBindFramebuffer(GL_FRAMEBUFFER, over->framebuffer);
  glDepthMask(GL_FALSE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  const FlatTriangle triangle;
  triangle.draw(-0.2f, 0.5f);  // window depth 0.4: in front of the other target's surface
  triangle.draw(0.8f, 1.0f);   // window depth 0.9: behind it
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_NEAR(FirstTexel(colour->firstName, GL_RED), 0.5f, 1.0f / 255);
  EXPECT_FLOAT_EQ(FirstTexel(depth->depthTexture, GL_DEPTH_COMPONENT), 0.5f);

  const GLuint names[] = {colour->firstName, depth->depthTexture};
  CaptureStdout();
  over.reset();
  GetCapturedStdout();
  for (GLuint name : names) EXPECT_TRUE(glIsTexture(name));
  CaptureStdout();
  colour.reset();
  depth.reset();
  GetCapturedStdout();
}

TEST(FramebufferStatusTest, EachIncompleteStatusHasItsMessage) {
  const struct {
    GLenum status;
    const char* message;
  } cases[] = {
      {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Incomplete attachment"},
      {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "Missing attachment"},
      {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "Incomplete read buffer"},
      {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER,
       "GL_FRAMEBUFFER_COMPLETE f\xc3\xbcr Blur Effekt konnte ned benutzt werden"},
      {GL_FRAMEBUFFER_UNSUPPORTED, "Framebufferobjects unsupported"},
  };
  for (const auto& c : cases) EXPECT_STREQ(framebufferStatusMessage(c.status), c.message);
  EXPECT_EQ(framebufferStatusMessage(GL_FRAMEBUFFER_COMPLETE), nullptr);
  EXPECT_EQ(framebufferStatusMessage(GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE), nullptr);
}

}  // namespace
}  // namespace lumivane
