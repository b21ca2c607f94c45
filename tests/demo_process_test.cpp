// The real executable, started the way ./run starts it: from build/, on the test's display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ConsoleCapture.h"
#include "support/DemoWindow.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using test::ChildProcess;
using test::HasLinesInOrder;

const std::string kHyphens(32, '-');
constexpr seconds kStartUpTimeout(180);
constexpr seconds kExitTimeout(60);

// A console line as a whole: fixed text, or a pattern where the driver decides a part.
std::regex Exactly(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex(std::regex_replace(text, special, R"(\$&)"));
}

// The start-up's lines, in order, from the diagnostics to the end of the scene set-up: the three
// figures of the skeleton scene, the glass's two textures (GL's names, then their units).
const std::vector<std::regex> kStartUpLines = {std::regex("OpenGL Version: .+"),
                                               Exactly("Having a core-profile"),
                                               Exactly("Doing illegal operation (glTranslate) now..."),
                                               Exactly("Illegal operation caused an error message. :)"),
                                               Exactly("SOUND LOADES"),
                                               Exactly("---"),
                                               Exactly("loader i: 0"),
                                               Exactly("---"),
                                               Exactly("loader i: 1"),
                                               Exactly("---"),
                                               Exactly("loader i: 2"),
                                               std::regex("it->second: [0-9]+ - - - 0"),
                                               std::regex("it->second: [0-9]+ - - - 4"),
                                               Exactly("Szene Loaded - Check for errors"),
                                               Exactly("Errors checked"),
                                               Exactly(kHyphens)};

// True when `text` has, in this order, a whole line matching each pattern.
bool HasWholeLinesInOrder(const std::string& text, const std::vector<std::regex>& patterns) {
  size_t next = 0;
  for (const std::string& line : test::Lines(text))
    if (next < patterns.size() && std::regex_match(line, patterns[next])) ++next;
  return next == patterns.size();
}

ChildProcess StartDemo(const std::string& workingDirectory,
                       const ChildProcess::Options& base = {}) {
  ChildProcess::Options options = base;
  options.workingDirectory = workingDirectory;
  return ChildProcess({LUMIVANE_EXECUTABLE}, options);
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& candidate : test::Lines(text))
    if (candidate == line) return true;
  return false;
}

// A throw-away folder laid out like the repository: run/ to start in, shader/ beside it.
class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (fs::temp_directory_path() / "lumivane-demo-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "run");
    fs::create_directories(root_ / "shader");
  }
  ~ScratchTree() { fs::remove_all(root_); }
  std::string runDirectory() const { return (root_ / "run").string(); }
  void writeShader(const std::string& fileName, const std::string& text) const {
    std::ofstream(root_ / "shader" / fileName) << text;
  }

 private:
  fs::path root_;
};

class DemoProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under Xvfb)";
  }
};

// Starts the demo, waits for the end of its start-up and hands its window to `quit`.
template <typename Quit>
void PlayAndQuit(Quit quit) {
  ChildProcess demo = StartDemo(LUMIVANE_BINARY_DIR);
  ASSERT_TRUE(demo.WaitForLines({"Errors checked", kHyphens}, kStartUpTimeout))
      << "stdout:\n"
      << demo.out() << "\nstderr:\n"
      << demo.err();
  const std::optional<std::string> window = test::FindDemoWindow(demo.pid(), seconds(30));
  ASSERT_TRUE(window) << "no window of the demo's process";
  EXPECT_EQ(test::WindowSize(*window), "800x800");
  EXPECT_EQ(test::WindowTitle(*window).rfind("Lumivane", 0), 0u);
  ASSERT_TRUE(quit(*window));
  EXPECT_EQ(demo.WaitForExit(kExitTimeout), 0) << "stderr:\n" << demo.err();
  EXPECT_TRUE(HasWholeLinesInOrder(demo.out(), kStartUpLines)) << demo.out();
  EXPECT_TRUE(HasLine(demo.out(), kHyphens));
}

TEST_F(DemoProcessTest, EscapeEndsTheDemoAfterTheStartUpLines) {
  PlayAndQuit([](const std::string& window) { return test::PressKey(window, "Escape"); });
}

// The lines after the start-up, cut at each line equal to `marker` (the marker lines dropped).
std::vector<std::vector<std::string>> SectionsAfterStartUp(const std::string& text,
                                                           const std::string& marker) {
  std::vector<std::vector<std::string>> sections;
  bool started = false;
  for (const std::string& line : test::Lines(text)) {
    if (!started) {
      if (line == kHyphens) {
        started = true;
        sections.emplace_back();
      }
    } else if (line == marker) {
      sections.emplace_back();
    } else {
      sections.back().push_back(line);
    }
  }
  return sections;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0;
  }));
}

// Real key events on the demo's window. '2' prints "DRAW DrawMotionBlur" each time it acts and
// '3' prints "DRAW DOF", which marks where one part of the script ends. Each light step prints
// the light's centre once.
TEST_F(DemoProcessTest, KeysActOnTheirEventsOnlyAndLeaveNoKeptStateBehind) {
  ChildProcess demo = StartDemo(LUMIVANE_BINARY_DIR);
  ASSERT_TRUE(demo.WaitForLines({"Errors checked", kHyphens}, kStartUpTimeout))
      << "stdout:\n" << demo.out() << "\nstderr:\n" << demo.err();
  const std::optional<std::string> window = test::FindDemoWindow(demo.pid(), seconds(30));
  ASSERT_TRUE(window) << "no window of the demo's process";
  const std::vector<test::KeyEvent> script = {
      // '2' pressed, repeated twice by the keyboard, released: one action.
      {"2", true}, {"2", true}, {"2", true}, {"2", false}, {"3", true}, {"3", false},
      // '2' held while another key goes down, repeats and goes up: press, down and up act.
      {"2", true}, {"x", true}, {"x", true}, {"x", false}, {"2", false}, {"3", true}, {"3", false}};
  ASSERT_TRUE(test::SendKeyEvents(*window, script));
  // Taps of '+' shorter than a frame: a state kept after the release would move the light.
  constexpr int kTaps = 3;
  for (int tap = 0; tap < kTaps; ++tap) {
    ASSERT_TRUE(test::SendKeyEvents(*window, {{"KP_Add", true}, {"KP_Add", false}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // A tap of Escape, just as short, still ends the demo.
  ASSERT_TRUE(test::SendKeyEvents(*window, {{"Escape", true}, {"Escape", false}}));
  ASSERT_EQ(demo.WaitForExit(kExitTimeout), 0) << "stderr:\n" << demo.err();

  const auto sections = SectionsAfterStartUp(demo.out(), "DRAW DOF");
  ASSERT_EQ(sections.size(), 3u) << "'3' acts once per press\n" << demo.out();
  EXPECT_EQ(Count(sections[0], "DRAW DrawMotionBlur"), 1) << "a tap of '2' with repeats";
  EXPECT_EQ(Count(sections[1], "DRAW DrawMotionBlur"), 3) << "'2' held around another key";
  EXPECT_EQ(Count(sections[2], "DRAW DrawMotionBlur"), 0);
  // A tap is seen by the frame only when its press and release straddle the event handling.
  EXPECT_LT(CountStartingWith(sections[2], "light->GetCenterPositon() << "), kTaps);
}

TEST_F(DemoProcessTest, ClosingTheWindowEndsTheDemo) { PlayAndQuit(test::RequestClose); }

TEST_F(DemoProcessTest, WithoutADisplayNoWindowOpens) {
  ChildProcess::Options noDisplay;
  noDisplay.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  ChildProcess demo = StartDemo(LUMIVANE_BINARY_DIR, noDisplay);
  EXPECT_EQ(demo.WaitForExit(kExitTimeout), 1);
  EXPECT_EQ(demo.err(), "Failed to initialize OpenGL window.\n");
  EXPECT_EQ(demo.out(), "");
}

TEST_F(DemoProcessTest, ADefaultProgramThatDoesNotBuildEndsStartUp) {
  const struct {
    const char* what;
    std::string vertex;  // empty: no minimal.vert at all
    std::string expectedError;
  } cases[] = {
      {"no minimal program", "", "Vertex shader file ../shader/minimal.vert does not exist."},
      {"a vertex stage that does not compile", "#version 330 core\nvoid main() { gl_Position }\n",
       "Shader linking failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchTree tree;
    if (!c.vertex.empty()) {
      tree.writeShader("minimal.vert", c.vertex);
      tree.writeShader(
          "minimal.frag",
          "#version 330 core\nout vec4 out_color;\nvoid main() { out_color = vec4(1); }\n");
    }
    ChildProcess demo = StartDemo(tree.runDirectory());
    EXPECT_EQ(demo.WaitForExit(kExitTimeout), 1);
    EXPECT_TRUE(
        HasLinesInOrder(demo.err(), {c.expectedError, "Could not compile minimal shader program."}))
        << demo.err();
    EXPECT_TRUE(HasLinesInOrder(
        demo.out(), {"Illegal operation caused an error message. :)", "Create: ../shader/minimal"}))
        << demo.out();
    EXPECT_FALSE(HasLine(demo.out(), "SOUND LOADES"));
  }
}

// GLEW's start-up fails: the demo goes on, and its default program then cannot build.
TEST_F(DemoProcessTest, AFailedGlewStartUpEndsWithTheDefaultProgramsMessage) {
  ChildProcess::Options glewFails;
  glewFails.environment = {{"LD_PRELOAD", std::string(LUMIVANE_GLEW_INIT_FAILURE)}};
  ChildProcess demo = StartDemo(LUMIVANE_BINARY_DIR, glewFails);
  EXPECT_EQ(demo.WaitForExit(kExitTimeout), 1) << "stderr:\n" << demo.err();
  EXPECT_TRUE(HasLinesInOrder(demo.err(), {"Error: Missing GL version", "Could not create shader object.",
                                           "Could not compile minimal shader program."}))
      << demo.err();
  EXPECT_TRUE(HasLine(demo.out(), "Create: ../shader/minimal")) << demo.out();
  EXPECT_FALSE(HasLine(demo.out(), "SOUND LOADES"));
}

}  // namespace
}  // namespace lumivane
