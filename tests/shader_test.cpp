/*
 * Tests how a Shader is built from stage files on disk, relinked with chosen fragment outputs and
 * rebuilt with defines. Most tests call Build, which constructs a fixture's shader while its
 * console output is captured, then compare the two captured streams with the expected lines and
 * ask GL about the resulting program. The tests with defines construct the Shader themselves
 * inside a capture. A GL context has to exist before any of this, so the fixture class demands one
 * in SetUp. Failed builds are recognised by program() being 0 and linked() being false.
 */
#include "core/Shader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"
#include "support/ShaderFixtures.h"

namespace lumivane {
namespace {

using Lines = std::vector<std::string>;

using test::ShaderFixturePath;

// Keeps the shader together with what was printed while it was built, so a test can check both
// after the capture has ended.
struct BuiltShader {
  std::unique_ptr<Shader> shader;
  test::ConsoleOutput console;
};

BuiltShader Build(const std::string& fixture) {
  BuiltShader built;
  built.shader = test::BuildShaderFixture(fixture, &built.console);
  return built;
}

// Starts from -1 because glGetProgramiv leaves the value untouched when the query fails; a failed
// query then cannot pass for a real count or type.
GLint ProgramParameter(GLuint program, GLenum parameter) {
  GLint value = -1;
  glGetProgramiv(program, parameter, &value);
  return value;
}

class ShaderTest : public testing::Test {
 protected:
  // A fatal assertion in SetUp makes GoogleTest skip the test body, so no GL call runs without a
  // context.
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
};

TEST_F(ShaderTest, MissingRequiredStageStopsBeforeAnyGlObject) {
  struct Case {
    std::string fixture;
    Lines out;
    Lines err;
  };
  // Named for the stage that is present: the missing_fragment fixture still has its vertex file,
  // and missing_vertex the reverse.
  const std::string vertexOnly = ShaderFixturePath("missing_fragment");
  const std::string fragmentOnly = ShaderFixturePath("missing_vertex");
  const std::string fragmentFolder = ShaderFixturePath("fragment_is_folder");
  // A missing vertex file ends the build at once, with no word on the other stages. With the
  // vertex file found, the search goes on past a missing geometry file, which is reported but
  // tolerated, and stops at the fragment file.
  const Case cases[] = {
      {"missing_vertex",
       {"Create: " + fragmentOnly},
       {"Vertex shader file " + fragmentOnly + ".vert does not exist."}},
      {"missing_fragment",
       {"Create: " + vertexOnly, "Vertex Shader founded"},
       {"Geometry shader file " + vertexOnly + ".geom does not exist.",
        "Fragment shader file " + vertexOnly + ".frag does not exist."}},
      // A folder opens like a file but cannot be read as one.
      {"fragment_is_folder",
       {"Create: " + fragmentFolder, "Vertex Shader founded"},
       {"Geometry shader file " + fragmentFolder + ".geom does not exist.",
        "Fragment shader file " + fragmentFolder + ".frag does not exist."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // GL names are handed out in sequence: a shader object made in between would leave a gap.
    const GLuint before = glCreateShader(GL_VERTEX_SHADER);
    const BuiltShader built = Build(c.fixture);
    const GLuint after = glCreateShader(GL_VERTEX_SHADER);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(test::Lines(built.console.out), c.out);
    EXPECT_EQ(test::Lines(built.console.err), c.err);
    EXPECT_EQ(built.shader->program(), 0u);
    EXPECT_FALSE(built.shader->linked());
    // Both names are released only after the comparison. Deleting the first one earlier could let
    // GL hand its name out again, and after would no longer be before + 1.
    glDeleteShader(before);
    glDeleteShader(after);
  }
}

TEST_F(ShaderTest, MissingGeometryFileBuildsTwoStageProgram) {
  const BuiltShader built = Build("two_stage");
  const std::string name = ShaderFixturePath("two_stage");
  // The extra parentheses keep the macro from splitting the braced list at its commas. The order
  // also matters: the stage files are found before the first one is compiled.
  EXPECT_EQ(test::Lines(built.console.out),
            (Lines{"Create: " + name, "Vertex Shader founded", "Fragment Shader founded",
                   "Vertex Shader compiled", "Fragment Shader compiled", "Shader linked"}));
  EXPECT_EQ(test::Lines(built.console.err),
            Lines{"Geometry shader file " + name + ".geom does not exist."});
  EXPECT_TRUE(built.shader->linked());
  EXPECT_FALSE(built.shader->hasGeometry());
  EXPECT_EQ(ProgramParameter(built.shader->program(), GL_ATTACHED_SHADERS), 2);
}

TEST_F(ShaderTest, GeometryStageLinksWithTheLayoutItsSourceDeclares) {
  const BuiltShader built = Build("geometry");
  const std::string name = ShaderFixturePath("geometry");
  EXPECT_EQ(test::Lines(built.console.out),
            (Lines{"Create: " + name, "Vertex Shader founded", "Geometry Shader founded",
                   "Fragment Shader founded", "Vertex Shader compiled", "Geometry Shader compiled",
                   "Fragment Shader compiled", "glProgramParameteri start",
                   "glProgramParameteri end", "Shader linked"}));
  EXPECT_EQ(built.console.err, "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const GLuint program = built.shader->program();
  // Fatal, because the geometry queries below are GL errors on a program that is not linked or has
  // no geometry stage.
  ASSERT_TRUE(built.shader->linked());
  EXPECT_TRUE(built.shader->hasGeometry());
  EXPECT_EQ(ProgramParameter(program, GL_ATTACHED_SHADERS), 3);
  EXPECT_EQ(ProgramParameter(program, GL_GEOMETRY_INPUT_TYPE), GL_POINTS);
  EXPECT_EQ(ProgramParameter(program, GL_GEOMETRY_OUTPUT_TYPE), GL_TRIANGLE_STRIP);
  EXPECT_EQ(ProgramParameter(program, GL_GEOMETRY_VERTICES_OUT), 4);
}

TEST_F(ShaderTest, VertexSyntaxErrorIsLoggedAndSurfacesAsLinkFailure) {
  const BuiltShader built = Build("vertex_syntax_error");
  const std::string name = ShaderFixturePath("vertex_syntax_error");
  const Lines out = test::Lines(built.console.out);
  // Seven is four opening lines, at least one line of compile log and two closing lines. The log's
  // length depends on the driver, so the closing lines are counted from the end.
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(Lines(out.begin(), out.begin() + 4),
            (Lines{"Create: " + name, "Vertex Shader founded", "Fragment Shader founded",
                   "Shader compilation failed."}));
  EXPECT_NE(out[4], "") << "the compile log follows the failure";
  EXPECT_EQ(Lines(out.end() - 2, out.end()),
            (Lines{"Vertex Shader compiled", "Fragment Shader compiled"}));
  const Lines err = test::Lines(built.console.err);
  // Guards the reads of err[1] and err[2]. In the prefix check, rfind starting at position 0 can
  // match only at the very start, so a result of 0 means the line begins with that text.
  ASSERT_GE(err.size(), 3u);
  // The error stream names the stage file and the compiler's first complaint, on one line.
  EXPECT_EQ(err[1].rfind("The shader file " + name + ".vert does not compile: 0:", 0), 0u) << err[1];
  EXPECT_EQ(err[2], "Shader linking failed.");
  EXPECT_EQ(built.shader->program(), 0u);
  EXPECT_FALSE(built.shader->linked());
}

// Each stage compiles on its own, so only the link fails: the message names every file in full.
TEST_F(ShaderTest, LinkFailureNamesEachStageFile) {
  const BuiltShader built = Build("fragment_without_main");
  const std::string name = ShaderFixturePath("fragment_without_main");
  const Lines err = test::Lines(built.console.err);
  // Calling back() on an empty vector is undefined, so an empty error stream must end the test
  // here.
  ASSERT_FALSE(err.empty());
  const std::string& named = err.back();
  EXPECT_EQ(named.rfind("The shader files " + name + ".vert and " + name + ".frag do not link: ", 0), 0u) << named;
  EXPECT_FALSE(built.shader->linked());
}

TEST_F(ShaderTest, BindFragmentOutputsGivesColourNumbersZeroAndOne) {
  // Both orders are tried because a driver's own numbering might happen to agree with one of them;
  // it cannot agree with both.
  const std::pair<std::string, std::string> orders[] = {{"out_color", "out_motionblur"},
                                                        {"out_motionblur", "out_color"}};
  for (const auto& [output0, output1] : orders) {
    SCOPED_TRACE(output0);
    // A fresh build each round, so the bindings of the first order cannot carry over into the
    // second.
    BuiltShader built = Build("two_outputs");
    const GLuint program = built.shader->program();
    ASSERT_NE(program, 0u);
    built.shader->bindFragmentOutputs(output0, output1);
    EXPECT_EQ(built.shader->program(), program) << "relinking keeps the program object";
    EXPECT_TRUE(built.shader->linked());
    EXPECT_EQ(glGetFragDataLocation(program, output0.c_str()), 0);
    EXPECT_EQ(glGetFragDataLocation(program, output1.c_str()), 1);
  }
}

// The defines follow each stage's #version line, and a rebuild keeps them.
TEST_F(ShaderTest, DefinesBuildAVariantOfTheSameFiles) {
  std::unique_ptr<Shader> variant;
  test::CaptureConsole([&] { variant = std::make_unique<Shader>(ShaderFixturePath("two_outputs"), Lines{"ONE_OUTPUT"}); });
  // The first round checks the variant as constructed, the second the same object after rebuild().
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "rebuilt" : "built");
    if (rebuilt) {
      bool replaced = false;
      test::CaptureConsole([&] { replaced = variant->rebuild(); });
      ASSERT_TRUE(replaced);
    }
    variant->bindFragmentOutput("out_color");
    ASSERT_TRUE(variant->linked());
    EXPECT_EQ(glGetFragDataLocation(variant->program(), "out_color"), 0);
    // GL answers -1 for a name that is not an active output, which shows that ONE_OUTPUT reached
    // the fragment source.
    EXPECT_EQ(glGetFragDataLocation(variant->program(), "out_motionblur"), -1);
  }
  // The counterpart without defines: the same files do offer out_motionblur, so the -1 above comes
  // from the define.
  BuiltShader plain = Build("two_outputs");
  plain.shader->bindFragmentOutputs("out_color", "out_motionblur");
  EXPECT_EQ(glGetFragDataLocation(plain.shader->program(), "out_motionblur"), 1);
}

// The compiler names the file's own lines whatever the defines put in front of them.
TEST_F(ShaderTest, CompileErrorsNameTheFilesLineWithOrWithoutDefines) {
  const std::string name = ShaderFixturePath("vertex_syntax_error");
  const std::vector<Lines> defineSets = {{}, {"ONE"}, {"ONE", "TWO", "THREE"}};
  for (const Lines& defines : defineSets) {
    SCOPED_TRACE(std::to_string(defines.size()) + " defines");
    test::ConsoleOutput console;
    std::unique_ptr<Shader> shader;
    console = test::CaptureConsole([&] { shader = std::make_unique<Shader>(name, defines); });
    const Lines err = test::Lines(console.err);
    ASSERT_GE(err.size(), 2u);
    // The missing ';' is on line 4 of the file.
    EXPECT_EQ(err[1].rfind("The shader file " + name + ".vert does not compile: 0:4(", 0), 0u) << err[1];
  }
}

TEST_F(ShaderTest, BindFragmentOutputRelinksTheSameProgram) {
  BuiltShader built = Build("two_outputs");
  // Read before binding, so a relink that created a new program object would show up as a
  // different name.
  const GLuint program = built.shader->program();
  built.shader->bindFragmentOutput("out_motionblur");
  EXPECT_EQ(built.shader->program(), program);
  EXPECT_EQ(glGetFragDataLocation(program, "out_motionblur"), 0);
}

TEST_F(ShaderTest, BindingOutputsOfAnUnbuiltProgramDoesNothing) {
  BuiltShader built = Build("missing_vertex");
  const test::ConsoleOutput console = test::CaptureConsole([&] {
    built.shader->bindFragmentOutput("out_color");
    built.shader->bindFragmentOutputs("out_color", "out_motionblur");
  });
  // Joining the streams lets one comparison show that both stayed silent.
  EXPECT_EQ(console.out + console.err, "");
  EXPECT_EQ(built.shader->program(), 0u);
  // Linking program 0 would raise GL_INVALID_VALUE, so a clear error flag shows that the calls
  // stopped before reaching GL.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace lumivane
