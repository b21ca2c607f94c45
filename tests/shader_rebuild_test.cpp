// Programs built again from their files after an edit, as the player does when a shader file is
// saved: real files in a scratch folder, a real GL context.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CustomUniform.h"
#include "core/NameMap.h"
#include "core/Shader.h"
#include "scene/Geometry.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Both inputs feed an output, which keeps them active. An unused one could be dropped by the
// linker, and its location would then read as -1 before and after the edit.
const std::string kVertex =
    "#version 330 core\n"
    "in vec4 in_position;\n"
    "in vec3 in_normal;\n"
    "out vec3 normal;\n"
    "void main() {\n"
    "  normal = in_normal;\n"
    "  gl_Position = in_position;\n"
    "}\n";

const std::string kFragment =
    "#version 330 core\n"
    "in vec3 normal;\n"
    "uniform vec4 tint;\n"
    "out vec4 out_color;\n"
    "out vec4 out_motionblur;\n"
    "void main() {\n"
    "  out_color = tint * vec4(normal, 1.0);\n"
    "  out_motionblur = vec4(0.0);\n"
    "}\n";

// Uniforms the edit adds in front of the one the geometry knows, which moves it.
const std::string kFragmentWithMoreUniforms =
    "#version 330 core\n"
    "in vec3 normal;\n"
    "uniform vec4 added0;\n"
    "uniform vec4 added1;\n"
    "uniform vec4 tint;\n"
    "out vec4 out_color;\n"
    "out vec4 out_motionblur;\n"
    "void main() {\n"
    "  out_color = added0 + added1 + tint * vec4(normal, 1.0);\n"
    "  out_motionblur = vec4(0.0);\n"
    "}\n";

// An attribute declared first, which would take the first location were the old ones not kept.
const std::string kVertexWithNewAttribute =
    "#version 330 core\n"
    "in vec4 in_colour;\n"
    "in vec4 in_position;\n"
    "in vec3 in_normal;\n"
    "out vec3 normal;\n"
    "void main() {\n"
    "  normal = in_normal + in_colour.xyz;\n"
    "  gl_Position = in_position;\n"
    "}\n";

// The program's files in a scratch folder of their own.
class ProgramFiles {
 public:
  // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
  // buffer. Both stages are written at once, which lets a test build the program straight after
  // construction.
  ProgramFiles() {
    std::string pattern = (fs::temp_directory_path() / "lumivane-rebuild-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    Write(".vert", kVertex);
    Write(".frag", kFragment);
  }
  // The folder goes with the object, so it has to stay in scope for as long as the test still
  // rebuilds from its files.
  ~ProgramFiles() { fs::remove_all(folder_); }
  std::string base() const { return (folder_ / "program").string(); }
  void Write(const std::string& extension, const std::string& text) const {
    // Opening truncates the old text, and the temporary stream is closed at the end of the
    // statement. The full new text is therefore on disk before a following rebuild() reads it.
    std::ofstream(base() + extension) << text;
  }
  void Remove(const std::string& extension) const { fs::remove(base() + extension); }

 private:
  fs::path folder_;
};

// Keeps the program number of the first build beside the shader, because shader->program() gives a
// different number after a successful rebuild.
struct Built {
  std::unique_ptr<Shader> shader;
  GLuint program = 0;
};

// The outputs are bound in the reverse of their order in the fragment source: out_motionblur gets
// 0 and out_color gets 1. A rebuild that lost the bindings and numbered the outputs in source
// order would then be noticed.
Built BuildWithOutputs(const ProgramFiles& files) {
  Built built;
  test::CaptureConsole([&] {
    built.shader = std::make_unique<Shader>(files.base());
    built.shader->bindFragmentOutputs("out_motionblur", "out_color");
  });
  built.program = built.shader->program();
  return built;
}

class ShaderRebuildTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
};

// Takes the attribute locations from the first build, rewrites the vertex file and compares them
// after rebuild(). Vertex buffers set up for the old program rely on those numbers, so in_position
// and in_normal must keep theirs while in_colour gets a location of its own.
TEST_F(ShaderRebuildTest, AnEditThatBuildsReplacesTheProgramKeepingLocationsAndOutputs) {
  const ProgramFiles files;
  const Built built = BuildWithOutputs(files);
  ASSERT_NE(built.program, 0u);
  const GLint position = glGetAttribLocation(built.program, "in_position");
  const GLint normal = glGetAttribLocation(built.program, "in_normal");
  files.Write(".vert", kVertexWithNewAttribute);
  bool replaced = false;
  const test::ConsoleOutput console = test::CaptureConsole([&] { replaced = built.shader->rebuild(); });
  ASSERT_TRUE(replaced) << console.out << console.err;
  const GLuint program = built.shader->program();
  EXPECT_NE(program, built.program);
  EXPECT_FALSE(glIsProgram(built.program)) << "the old program is gone";
  EXPECT_TRUE(built.shader->linked());
  // The revision starts at 0 and a successful rebuild raises it by one; the failed edits in the
  // next test leave it at 0.
  EXPECT_EQ(built.shader->revision(), 1u);
  EXPECT_EQ(glGetAttribLocation(program, "in_position"), position);
  EXPECT_EQ(glGetAttribLocation(program, "in_normal"), normal);
  EXPECT_GE(glGetAttribLocation(program, "in_colour"), 0);
  EXPECT_EQ(glGetFragDataLocation(program, "out_motionblur"), 0);
  EXPECT_EQ(glGetFragDataLocation(program, "out_color"), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What each failed edit says; the old program draws on.
TEST_F(ShaderRebuildTest, AnEditThatDoesNotBuildKeepsTheOldProgram) {
  struct Case {
    const char* what;
    const char* extension;
    std::string text;  // empty: the file is removed
    std::string complaint;  // an error line starts with it (after the base path)
  };
  // The cases fail at three different points: compiling, linking and reading the file. A vertex
  // stage without main is still valid to compile, so its complaint comes from the link step and
  // ends in .frag although .vert was the file edited.
  const Case cases[] = {
      // Line 7 uses a name nobody declared.
      {"a fragment stage that does not compile", ".frag",
       "#version 330 core\nin vec3 normal;\nuniform vec4 tint;\nout vec4 out_color;\nout vec4 out_motionblur;\n"
       "void main() {\n  out_color = tint * vec4(normals, 1.0);\n  out_motionblur = vec4(0.0);\n}\n",
       ".frag does not compile: 0:7("},
      {"a vertex stage cut before its main", ".vert", "#version 330 core\nin vec4 in_position;\n",
       ".frag do not link: "},
      {"a fragment file removed", ".frag", "", ".frag does not exist."},
  };
  // Each case gets its own folder and shader, so a broken file from one case cannot affect the
  // next and the revision is expected to be 0 every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramFiles files;
    const Built built = BuildWithOutputs(files);
    ASSERT_NE(built.program, 0u);
    if (c.text.empty())
      files.Remove(c.extension);
    else
      files.Write(c.extension, c.text);
    // Starts as true, the opposite of the expected result, so the check below passes only if
    // rebuild() really returned false.
    bool replaced = true;
    const test::ConsoleOutput console = test::CaptureConsole([&] { replaced = built.shader->rebuild(); });
    EXPECT_FALSE(replaced);
    EXPECT_EQ(built.shader->program(), built.program);
    EXPECT_TRUE(glIsProgram(built.program));
    EXPECT_TRUE(built.shader->linked());
    EXPECT_EQ(built.shader->revision(), 0u);
    const std::vector<std::string> errors = test::Lines(console.err);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [&](const std::string& line) { return line.find(c.complaint) != std::string::npos; }))
        << console.err;
    // Calling back() on an empty vector is undefined, so the test stops here when nothing was
    // printed. The specific complaint may stand on any line, but the notice about the kept build
    // has to be the last one.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "The program " + files.base() + " keeps its previous build.");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Sets up pass 1 of a geometry with the same uniform known in two ways, through the name map and
// as a custom uniform, then moves it by an edit. One refreshLocations call must update both and
// return true; the next call must return false.
TEST_F(ShaderRebuildTest, GeometriesResolveTheirLocationsAgainOnceAfterARebuild) {
  const ProgramFiles files;
  const Built built = BuildWithOutputs(files);
  const NameMap uniforms = {{"tint", 7}};
  Geometry geometry;
  geometry.setShader(built.shader.get(), 1);
  geometry.resolveUniforms(1, uniforms);
  const float value[4] = {1, 1, 1, 1};
  CustomUniform custom{0, kUniformVec4, value, "tint"};
  // Custom uniforms are stored per pass, so the vector needs two entries before index 1 can be
  // used.
  geometry.customUniforms.resize(2);
  // The geometry receives a pointer, which lets the test read the refreshed location directly from
  // custom further down.
  geometry.customUniforms[1].push_back(&custom);
  geometry.resolveCustomUniforms(1);
  EXPECT_FALSE(geometry.refreshLocations(1)) << "nothing to do before a rebuild";
  const GLint oldTint = glGetUniformLocation(built.program, "tint");

  files.Write(".frag", kFragmentWithMoreUniforms);
  bool replaced = false;
  test::CaptureConsole([&] { replaced = built.shader->rebuild(); });
  ASSERT_TRUE(replaced);
  const GLuint program = built.shader->program();
  const GLint tint = glGetUniformLocation(program, "tint");
  // This is the precondition for the rest: if tint had stayed where it was, stale locations would
  // pass the checks below as well.
  ASSERT_NE(tint, oldTint) << "the edit should move the uniform";
  EXPECT_TRUE(geometry.refreshLocations(1));
  EXPECT_EQ(geometry.uniformLocations[1], resolveUniformLocations(program, uniforms));
  // The resolved map is keyed by location, so this confirms that the new location of tint is
  // really in it. The comparison above would also hold if both maps were empty.
  EXPECT_EQ(geometry.uniformLocations[1].count(tint), 1u);
  EXPECT_EQ(custom.location, tint);
  EXPECT_FALSE(geometry.refreshLocations(1)) << "once per rebuild";
  EXPECT_FALSE(geometry.refreshLocations(0)) << "a pass without a program";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the set-up promised of a program's vertex stage (culling, bounded areas) holds for the
// program it built: an edit may move the vertices anywhere.
TEST_F(ShaderRebuildTest, ARebuildDropsThePlacementPromises) {
  // Makes both promises for pass 1 and calls refreshLocations twice, once before and once after a
  // rebuild. The first call must leave them alone and the second must clear them.
  const ProgramFiles files;
  const Built built = BuildWithOutputs(files);
  Geometry geometry;
  geometry.setShader(built.shader.get(), 1);
  geometry.resolveUniforms(1, {});
  geometry.setPlacedByCamera(1, true);
  geometry.setPlacedThroughBones(1, true);
  EXPECT_FALSE(geometry.refreshLocations(1));
  EXPECT_TRUE(geometry.placedByCamera(1)) << "kept while the program is the one promised for";
  EXPECT_TRUE(geometry.placedThroughBones(1));

  files.Write(".vert", kVertexWithNewAttribute);
  bool replaced = false;
  test::CaptureConsole([&] { replaced = built.shader->rebuild(); });
  ASSERT_TRUE(replaced);
  // The flags are read after this call, since it is where the geometry reports that the program
  // has changed. Code that relies on the promises should likewise refresh the pass first.
  EXPECT_TRUE(geometry.refreshLocations(1));
  EXPECT_FALSE(geometry.placedByCamera(1));
  EXPECT_FALSE(geometry.placedThroughBones(1));
}

}  // namespace
}  // namespace lumivane
