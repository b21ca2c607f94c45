/*
 * Builds the shader programs listed by ProgramInterfaces() in a real GL context and compares what
 * the linker kept active with what the host's tables say it supplies. The fixture builds one
 * program per test, and the tests then query GL for its attributes, uniforms and output locations.
 * Uniforms are checked in both directions: an active one needs an entry of the matching GLSL type,
 * and an entry needs an active uniform. The helpers turn the tables' integer codes into GL types
 * so that both sides can be compared. A separate test walks the whole list to look for geometry
 * stages.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/setup/ProgramInterfaces.h"
#include "core/CustomUniform.h"
#include "core/Shader.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

// The GLSL type the renderer's call for each uniform code expects.
GLenum TypeOfUniformCode(int code) {
  // Sampler codes 17 to 24 are absent on purpose, as their type depends on the program and not on
  // the code alone.
  static const std::map<int, GLenum> types = {
      {11, GL_FLOAT_MAT3}, {15, GL_FLOAT_VEC3}, {16, GL_INT_VEC2}, {25, GL_FLOAT_VEC3}, {26, GL_FLOAT_VEC4},
      {27, GL_FLOAT_VEC4}, {28, GL_FLOAT_VEC4}, {32, GL_FLOAT},    {34, GL_FLOAT_VEC4}, {35, GL_FLOAT_VEC4},
      {36, GL_FLOAT_VEC4}, {39, GL_FLOAT_MAT4}, {40, GL_FLOAT_MAT4}, {41, GL_FLOAT_VEC3}};
  // Codes up to 10 are all 4x4 matrices. Above that, at() throws for a code without an entry, 12
  // for instance, so a new code has to be added to the table before a program can use it.
  if (code <= 10) return GL_FLOAT_MAT4;
  return types.at(code);
}

GLenum TypeOfCustomUniform(int typeCode) {
  static const std::map<int, GLenum> types = {{kUniformFloat, GL_FLOAT}, {kUniformVec2, GL_FLOAT_VEC2},
                                              {kUniformVec3, GL_FLOAT_VEC3}, {kUniformVec4, GL_FLOAT_VEC4}};
  return types.at(typeCode);
}

// Samplers whose unit holds something other than a 2D texture in the scene set-up.
GLenum SamplerTypeOf(const std::string& program, const std::string& sampler) {
  // Keyed by program and sampler together, because the same sampler name can mean different
  // things: tex0 is a cube map in env_normal and a 2D texture elsewhere.
  static const std::map<std::pair<std::string, std::string>, GLenum> special = {
      {{"environment", "tex_environment"}, GL_SAMPLER_CUBE},
      {{"debug_shading", "tex_environment"}, GL_SAMPLER_CUBE},
      {{"env_normal", "tex0"}, GL_SAMPLER_CUBE},
      {{"raycasting", "volume"}, GL_SAMPLER_3D}};
  auto found = special.find({program, sampler});
  return found == special.end() ? GL_SAMPLER_2D : found->second;
}

struct ActiveVariable {
  GLenum type;
};

// GL reports an array uniform under its first element, so "Bones[0]" becomes "Bones", the form the
// host's tables use. A name without a bracket comes back unchanged.
std::string WithoutArraySuffix(std::string name) {
  const auto bracket = name.find('[');
  return bracket == std::string::npos ? name : name.substr(0, bracket);
}

// Uniforms the linker dropped as unused are not reported by GL and so are missing from the result.
// For an array, the type is that of one element, so an array of mat4 compares equal to a single
// GL_FLOAT_MAT4.
std::map<std::string, ActiveVariable> ActiveUniforms(GLuint program) {
  std::map<std::string, ActiveVariable> active;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, i, sizeof name, nullptr, &size, &type, name);
    active[WithoutArraySuffix(name)] = {type};
  }
  return active;
}

std::set<std::string> ActiveAttributes(GLuint program) {
  std::set<std::string> active;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, i, sizeof name, nullptr, &size, &type, name);
    active.insert(name);
  }
  return active;
}

bool IsSamplerCode(int code) { return code >= 17 && code <= 24; }

class ShaderProgramsTest : public testing::TestWithParam<ProgramInterface> {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use shader_ and its
  // program without checking them again. The output names are bound before the program is asked
  // for, since GL applies such bindings at link time.
  void SetUp() override {
    ASSERT_NE(test::RequireGlContext(), nullptr);
    const ProgramInterface& program = GetParam();
    test::CaptureConsole([&] {
      shader_ = std::make_unique<Shader>("../shader/" + program.baseName);
      if (program.writesVelocity)
        shader_->bindFragmentOutputs("out_color", "out_motionblur");
      else
        shader_->bindFragmentOutput("out_color");
    });
    ASSERT_NE(shader_->program(), 0u) << program.baseName << " does not build";
  }

  std::unique_ptr<Shader> shader_;
};

TEST_P(ShaderProgramsTest, EveryActiveAttributeHasACode) {
  for (const std::string& name : ActiveAttributes(shader_->program()))
    EXPECT_TRUE(GetParam().attributes.count(name)) << GetParam().baseName << " reads attribute " << name
                                                   << " that no buffer feeds";
}

TEST_P(ShaderProgramsTest, EveryActiveUniformIsFedWithItsType) {
  const ProgramInterface& program = GetParam();
  std::map<std::string, GLenum> expected;
  // Sampler codes must be sorted out first, because TypeOfUniformCode would throw for them. For
  // example, volume in raycasting becomes GL_SAMPLER_3D, while a uniform with code 32 becomes
  // GL_FLOAT.
  for (const auto& [name, code] : program.uniforms)
    expected[name] = IsSamplerCode(code) ? SamplerTypeOf(program.baseName, name) : TypeOfUniformCode(code);
  for (const auto& [name, typeCode] : program.customUniforms) expected[name] = TypeOfCustomUniform(typeCode);

  for (const auto& [name, variable] : ActiveUniforms(shader_->program())) {
    auto found = expected.find(name);
    if (found == expected.end()) {
      ADD_FAILURE() << program.baseName << " has uniform " << name << " that the host never sets";
      continue;
    }
    EXPECT_EQ(variable.type, found->second) << program.baseName << "." << name;
  }
}

// Names a program's map holds although the program has no use for them.
bool MappedButUnused(const std::string& program, const std::string& uniform) {
  // The default program's map names the bone palette, but nothing drawn with it is skinned.
  return program == "minimal" && uniform == "Bones";
}

// The other direction: what the host sets must reach the program, so a program that ignores
// its inputs (a placeholder) fails.
TEST_P(ShaderProgramsTest, EveryUniformTheHostSetsIsActive) {
  const ProgramInterface& program = GetParam();
  const std::map<std::string, ActiveVariable> active = ActiveUniforms(shader_->program());
  for (const auto& [name, code] : program.uniforms)
    EXPECT_TRUE(active.count(name) || MappedButUnused(program.baseName, name))
        << program.baseName << " never reads uniform " << name << " (code " << code << ")";
  for (const auto& [name, typeCode] : program.customUniforms)
    EXPECT_TRUE(active.count(name)) << program.baseName << " never reads custom uniform " << name;
}

TEST_P(ShaderProgramsTest, OutputsGoToTheirColourNumbers) {
  EXPECT_EQ(glGetFragDataLocation(shader_->program(), "out_color"), 0);
  // A program that writes no velocity has just the one output bound, so location 1 is not asked
  // about.
  if (GetParam().writesVelocity) {
    EXPECT_EQ(glGetFragDataLocation(shader_->program(), "out_motionblur"), 1);
  }
}

// The sparks' quads come from the particle step: llvmpipe would run a geometry stage on the one
// thread that issues the draws.
TEST(ShaderProgramsCatalogTest, NoProgramHasAGeometryStage) {
  ASSERT_NE(test::RequireGlContext(), nullptr);
  for (const ProgramInterface& program : ProgramInterfaces()) {
    std::unique_ptr<Shader> shader;
    test::CaptureConsole([&] { shader = std::make_unique<Shader>("../shader/" + program.baseName); });
    EXPECT_FALSE(shader->hasGeometry()) << program.baseName;
  }
}

// The base name becomes part of the test name, so it must be unique in the list and made of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Demo, ShaderProgramsTest, testing::ValuesIn(ProgramInterfaces()),
                         [](const testing::TestParamInfo<ProgramInterface>& info) { return info.param.baseName; });

}  // namespace
}  // namespace lumivane
