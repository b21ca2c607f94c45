// Saved and removed shader files as the player sees them: a real folder watched with inotify,
// programs of the scene built from it on a real GL context.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/setup/SceneObjects.h"
#include "core/Shader.h"
#include "player/LiveShaderEdits.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const std::string kVertex =
    "#version 330 core\n"
    "in vec4 in_position;\n"
    "void main() { gl_Position = in_position; }\n";
const std::string kFragment =
    "#version 330 core\n"
    "out vec4 out_color;\n"
    "void main() { out_color = vec4(1.0); }\n";
// Differs from kFragment only in its colour, so a save of own.frag really changes the text, while
// the cases that save a .vert file write back kVertex unchanged and still expect a rebuild.
const std::string kOtherFragment =
    "#version 330 core\n"
    "out vec4 out_color;\n"
    "void main() { out_color = vec4(0.5); }\n";

// A shader folder with "own" (its own files) and "linked", whose fragment stage is a link to
// own's, as skeleton_motion.frag is to lightmap.frag; both programs built into the scene.
class ShaderFolder {
 public:
  // The files and the link must be on disk before Build makes the shaders. The link's target is
  // the bare name own.frag, which resolves against the folder the link lies in.
  ShaderFolder() {
    std::string pattern = (fs::temp_directory_path() / "lumivane-edits-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so the pattern must be a mutable
    // string. The slash is added because paths here are joined by plain concatenation.
    folder_ = std::string(mkdtemp(pattern.data())) + "/";
    Write("own.vert", kVertex);
    Write("own.frag", kFragment);
    Write("linked.vert", kVertex);
    fs::create_symlink("own.frag", folder_ + "linked.frag");
    test::CaptureConsole([&] {
      own = Build("own");
      linked = Build("linked");
    });
  }
  ~ShaderFolder() {
    ResetScene();
    fs::remove_all(folder_);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is in the file
  // when Write returns.
  void Write(const std::string& file, const std::string& text) const { std::ofstream(folder_ + file) << text; }
  const std::string& path() const { return folder_; }

  // Not owned here: both point to shaders held by Scene().ownedShaders.
  Shader* own = nullptr;
  Shader* linked = nullptr;

 private:
  Shader* Build(const std::string& name) const {
    Scene().ownedShaders.push_back(std::make_unique<Shader>(folder_ + name));
    return Scene().ownedShaders.back().get();
  }
  std::string folder_;
};

class LiveShaderEditsTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no shader is built without a
  // context.
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }
};

TEST_F(LiveShaderEditsTest, ASavedFileRebuildsEveryProgramBuiltFromItThroughLinksToo) {
  const ShaderFolder folder;
  ASSERT_TRUE(folder.own->linked() && folder.linked->linked());
  // Created before the first save below, since inotify reports only what happens once a watch is
  // in place.
  LiveShaderEdits edits(folder.path());
  struct Case {
    std::string saved;
    bool ownRebuilt, linkedRebuilt;
  };
  const Case cases[] = {{"own.frag", true, true}, {"linked.vert", false, true}, {"own.vert", true, false}};
  for (const Case& edit : cases) {
    SCOPED_TRACE(edit.saved);
    // Read anew for each case, because the same two programs go through all the saves in turn.
    const unsigned own = folder.own->revision(), linked = folder.linked->revision();
    folder.Write(edit.saved, edit.saved == "own.frag" ? kOtherFragment : kVertex);
    int replaced = 0;
    const test::ConsoleOutput console = test::CaptureConsole([&] { replaced = edits.RebuildSaved(); });
    // The two flags add up to the expected count: 1 + 1 = 2 for own.frag, 0 + 1 = 1 for
    // linked.vert.
    EXPECT_EQ(replaced, int{edit.ownRebuilt} + int{edit.linkedRebuilt}) << console.out;
    EXPECT_EQ(folder.own->revision() != own, edit.ownRebuilt);
    EXPECT_EQ(folder.linked->revision() != linked, edit.linkedRebuilt);
  }
}

TEST_F(LiveShaderEditsTest, ARemovedFileIsReportedAndItsProgramKeepsItsBuild) {
  const ShaderFolder folder;
  LiveShaderEdits edits(folder.path());
  const GLuint program = folder.own->program();
  fs::remove(folder.path() + "own.vert");
  const test::ConsoleOutput console = test::CaptureConsole([&] { EXPECT_EQ(edits.RebuildSaved(), 0); });
  // The whole error output is compared, so an additional message would fail the test too.
  EXPECT_EQ(console.err, "The shader file " + folder.path() + "own.vert was removed: the program " +
                             folder.path() + "own keeps its build.\n");
  EXPECT_EQ(folder.own->program(), program);
}

}  // namespace
}  // namespace lumivane
