// The real player, started from build/ (or from a copy of the content) on the test's display,
// driven by key events on its window; what it did is read from its window title (T) and its
// console lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ConsoleCapture.h"
#include "support/DemoWindow.h"
#include "support/FrameComparison.h"
#include "support/OpenAlTestOutput.h"
#include "player/TimelineBar.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::ChildProcess;

constexpr seconds kStartUpTimeout(180);
constexpr seconds kActionTimeout(120);
constexpr seconds kExitTimeout(60);
// A seek lands on the fast-forward's step (0.1 s) nearest its target, and the console rounds to
// hundredths.
constexpr double kSeekTolerance = 0.06;

const std::string kPlayer = std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-player";

// A running player and its window, quit with Escape at the end of the test.
class Player {
 public:
  explicit Player(const std::vector<std::string>& arguments = {},
                  const std::string& workingDirectory = LUMIVANE_BINARY_DIR)
      : process_(Command(arguments), {workingDirectory, {}}) {}

  // False (with the reason recorded) when the start-up or the window did not come.
  bool Started() {
    if (!process_.WaitForLines({"Errors checked", std::string(32, '-')}, kStartUpTimeout)) return false;
    window_ = test::FindDemoWindow(process_.pid(), seconds(30));
    return window_.has_value();
  }

  // T as the window title shows it; none while the title shows no T.
  std::optional<double> TitleTime() const {
    static const std::regex pattern(R"(Lumivane - T ([0-9]+\.[0-9]+) s - .*)");
    std::smatch match;
    const std::string title = test::WindowTitle(*window_);
    if (!std::regex_match(title, match, pattern)) return std::nullopt;
    return std::stod(match[1]);
  }
  std::string Title() const { return test::WindowTitle(*window_); }

  // Waits until the title's T satisfies `condition`; its last T.
  std::optional<double> WaitForTitleTime(const std::function<bool(double)>& condition) {
    std::optional<double> time;
    WaitUntil([&] {
      time = TitleTime();
      return time && condition(*time);
    });
    return time;
  }
  // Waits until `condition` holds, reading the console meanwhile; whether it came to hold.
  bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kActionTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      process_.ReadDuring(milliseconds(100));
    }
    return false;
  }

  bool Press(const std::string& key) { return test::SendKeyEvents(*window_, {{key, true}, {key, false}}); }
  bool Mouse(const std::vector<test::MouseEvent>& events) { return test::SendMouseEvents(*window_, events); }
  bool Click(int x, int y) {
    return Mouse({{test::MouseEvent::kMove, x, y}, {test::MouseEvent::kPress, x, y}, {test::MouseEvent::kRelease, x, y}});
  }
  bool WaitForLines(const std::vector<std::string>& lines) { return process_.WaitForLines(lines, kActionTimeout); }
  // The first console line after the start-up that starts with `prefix`, waited for.
  std::string WaitForLineStartingWith(const std::string& prefix) {
    if (!WaitForLines({std::string(32, '-'), prefix})) return "";
    return LinesStartingWith(prefix).front();
  }
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : test::Lines(process_.out()))
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
  const std::string& Window() const { return *window_; }
  void Read(milliseconds duration) { process_.ReadDuring(duration); }

  std::optional<int> WaitForExit() { return process_.WaitForExit(kExitTimeout); }
  // Escape quits; the exit status.
  std::optional<int> Quit() {
    if (!test::PressKey(*window_, "Escape")) return std::nullopt;
    return process_.WaitForExit(kExitTimeout);
  }
  std::string Console() const { return "stdout:\n" + process_.out() + "\nstderr:\n" + process_.err(); }
  const std::string& Errors() const { return process_.err(); }

 private:
  static std::vector<std::string> Command(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {kPlayer};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }

  ChildProcess process_;
  std::optional<std::string> window_;
};

// A seek's console line: "WHAT from T = A to T = B, restarted from the state kept at T = C: ..."
// or "..., played on: ...".
struct SeekLine {
  double from = -1, to = -1;
  std::optional<double> restartedAt;
};

std::optional<SeekLine> ParseSeekLine(const std::string& line) {
  static const std::regex pattern(
      R"(.* from T = ([0-9.]+) to T = ([0-9.]+), )"
      R"((restarted from the state kept at T = ([0-9.]+)|played on): shown after [0-9.]+ s)");
  std::smatch match;
  if (!std::regex_match(line, match, pattern)) return std::nullopt;
  SeekLine seek{std::stod(match[1]), std::stod(match[2]), std::nullopt};
  if (match[4].matched) seek.restartedAt = std::stod(match[4]);
  return seek;
}

double TimeIn(const std::string& line) {
  const auto at = line.rfind("T = ");
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + 4));
}

class PlayerProcessTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under Xvfb)"; }
};

// What the player says before any start-up when it cannot play.
TEST_F(PlayerProcessTest, WithoutAWindowOrWithBadOptionsItEndsAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool display;
    int status;
    std::string error;  // the first line of standard error
  };
  const Case cases[] = {
      {"no display", {}, false, 1, "Failed to initialize OpenGL window."},
      {"an unknown option", {"--until", "5"}, true, 2, "lumivane-player: unknown option --until"},
      {"a start without its time", {"--from"}, true, 2, "lumivane-player: --from needs a value"},
      {"a negative start", {"--from", "-3"}, true, 2,
       "lumivane-player: bad start time \"-3\" (decimal seconds from 0 to 3600)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildProcess::Options options{LUMIVANE_BINARY_DIR, {}};
    if (!c.display) options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    std::vector<std::string> command = {kPlayer};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess player(command, options);
    EXPECT_EQ(player.WaitForExit(kExitTimeout), c.status);
    EXPECT_EQ(test::Lines(player.err()).at(0), c.error) << player.err();
    EXPECT_EQ(player.out(), "");
  }
}

#define ASSERT_STARTED(player) ASSERT_TRUE((player).Started()) << (player).Console()

TEST_F(PlayerProcessTest, SpaceHoldsTAndTheDemoKeysStillAct) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  ASSERT_TRUE(player.Press("space"));
  const std::string paused = player.WaitForLineStartingWith("paused at T = ");
  ASSERT_FALSE(paused.empty()) << player.Console();
  const double pausedAt = TimeIn(paused);
  player.Read(milliseconds(1500));
  EXPECT_EQ(player.Title().find("paused"), player.Title().size() - 6) << player.Title();
  EXPECT_NEAR(*player.TitleTime(), pausedAt, 0.006) << "T held while paused";
  // The demo's keys work while the player's keys are there: '3' switches depth of field on.
  ASSERT_TRUE(player.Press("3"));
  EXPECT_TRUE(player.WaitForLines({"paused at T = ", "DRAW DOF"})) << player.Console();
  ASSERT_TRUE(player.Press("space"));
  const std::string resumed = player.WaitForLineStartingWith("playing on from T = ");
  EXPECT_NEAR(TimeIn(resumed), pausedAt, 0.006) << "T goes on from where it was held";
  EXPECT_TRUE(player.WaitForTitleTime([&](double t) { return t > pausedAt + 0.5; })) << player.Title();
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// Right twice, then Left: the backward seek restarts from a state kept on the way, not from 0.
TEST_F(PlayerProcessTest, ArrowsSeekFiveSecondsAndBackRestartsFromAKeptState) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  std::vector<SeekLine> seeks;
  for (const char* key : {"Right", "Right", "Left"}) {
    const size_t before = player.LinesStartingWith("seek ").size();
    ASSERT_TRUE(player.Press(key));
    ASSERT_TRUE(player.WaitForLines(std::vector<std::string>(before + 1, "seek "))) << player.Console();
    const std::optional<SeekLine> seek = ParseSeekLine(player.LinesStartingWith("seek ").back());
    ASSERT_TRUE(seek) << player.LinesStartingWith("seek ").back();
    seeks.push_back(*seek);
    // The frame at the target shows, and the demo plays on from it.
    EXPECT_TRUE(player.WaitForTitleTime([&](double t) { return t > seek->to + 0.2; })) << player.Title();
  }
  EXPECT_NEAR(seeks[0].to, seeks[0].from + 5.0, kSeekTolerance);
  EXPECT_FALSE(seeks[0].restartedAt) << "a forward seek plays on from the frame showing";
  EXPECT_NEAR(seeks[1].to, seeks[1].from + 5.0, kSeekTolerance);
  EXPECT_NEAR(seeks[2].to, seeks[2].from - 5.0, kSeekTolerance);
  ASSERT_TRUE(seeks[2].restartedAt) << "a backward seek restarts from a kept state";
  EXPECT_GT(*seeks[2].restartedAt, 0.0) << "a state kept after the first seek is nearer than 0";
  EXPECT_LE(*seeks[2].restartedAt, seeks[2].to);
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

TEST_F(PlayerProcessTest, TheLoopReturnsToItsStartUntilCleared) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  ASSERT_TRUE(player.Press("bracketleft"));
  const double start = TimeIn(player.WaitForLineStartingWith("loop start at T = "));
  ASSERT_TRUE(player.WaitForTitleTime([&](double t) { return t > start + 1.5; })) << player.Title();
  ASSERT_TRUE(player.Press("bracketright"));
  const std::string loop = player.WaitForLineStartingWith("loop from T = ");
  ASSERT_FALSE(loop.empty()) << player.Console();
  const double end = TimeIn(loop);
  ASSERT_TRUE(player.WaitForLines({"loop from T = ", "loop back from ", "loop back from "})) << player.Console();
  for (const std::string& line : player.LinesStartingWith("loop back from ")) {
    const std::optional<SeekLine> back = ParseSeekLine(line);
    ASSERT_TRUE(back) << line;
    EXPECT_GE(back->from, end - 0.006) << line;
    EXPECT_NEAR(back->to, start, 0.006) << line;
    EXPECT_TRUE(back->restartedAt) << line;
  }
  ASSERT_TRUE(player.Press("BackSpace"));
  ASSERT_TRUE(player.WaitForLines({"loop cleared"})) << player.Console();
  EXPECT_TRUE(player.WaitForTitleTime([&](double t) { return t > end + 1.0; })) << "plays past the loop's end";
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

TEST_F(PlayerProcessTest, FromStartsLaterAndHomeGoesToZero) {
  Player player({"--from", "20"});
  ASSERT_STARTED(player);
  const std::optional<SeekLine> start = ParseSeekLine(player.WaitForLineStartingWith("start from "));
  ASSERT_TRUE(start) << player.Console();
  EXPECT_NEAR(start->to, 20.0, kSeekTolerance);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 20.2; })) << player.Title();
  ASSERT_TRUE(player.Press("Home"));
  const std::optional<SeekLine> home = ParseSeekLine(player.WaitForLineStartingWith("back to the start from "));
  ASSERT_TRUE(home) << player.Console();
  EXPECT_EQ(home->to, 0.0);
  EXPECT_EQ(home->restartedAt, 0.0);
  EXPECT_TRUE(player.WaitForTitleTime([](double t) { return t < 10.0; })) << player.Title();
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// Seeks while paused show their frame and stay paused, at their T.
TEST_F(PlayerProcessTest, SeeksWhilePausedStayPausedAtTheirTime) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  ASSERT_TRUE(player.Press("space"));
  ASSERT_FALSE(player.WaitForLineStartingWith("paused at T = ").empty()) << player.Console();
  const struct {
    const char* key;
    const char* line;
  } seeks[] = {{"Right", "seek forward from "}, {"Home", "back to the start from "}};
  for (const auto& seek : seeks) {
    SCOPED_TRACE(seek.key);
    ASSERT_TRUE(player.Press(seek.key));
    const std::optional<SeekLine> moved = ParseSeekLine(player.WaitForLineStartingWith(seek.line));
    ASSERT_TRUE(moved) << player.Console();
    const auto showsTarget = [&] {
      const std::optional<double> time = player.TitleTime();
      return time && std::fabs(*time - moved->to) < 0.006;
    };
    ASSERT_TRUE(player.WaitUntil(showsTarget)) << player.Title();
    player.Read(milliseconds(1000));
    EXPECT_NEAR(*player.TitleTime(), moved->to, 0.006) << player.Title();
    EXPECT_NE(player.Title().find("paused"), std::string::npos) << player.Title();
  }
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// The minuet (36 s long) starts at 89 s: a start at 92 s plays it from 3 s into it at once, with
// nothing else due before 95 s, and a pause holds it. The recording (OpenAL Soft's wave-file
// output) is everything the player played, silent without that minuet.
TEST_F(PlayerProcessTest, ASoundPlayingAtTheStartPlaysFromItsOffsetUntilPaused) {
  const std::string path = test::RecordOpenAlOutput();
  {
    Player player({"--from", "92"});
    ASSERT_STARTED(player);
    ASSERT_TRUE(ParseSeekLine(player.WaitForLineStartingWith("start from "))) << player.Console();
    ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 93.0; })) << player.Title();
    ASSERT_TRUE(player.Press("space"));
    ASSERT_LT(TimeIn(player.WaitForLineStartingWith("paused at T = ")), 95.0)
        << "too late to tell the minuet from the next cue";
    player.Read(milliseconds(2000));
    EXPECT_EQ(player.Quit(), 0) << player.Console();
  }
  const test::Recording recording = test::ReadRecording(path);
  EXPECT_GT(recording.Peak(), 0.02f);
  const double length = recording.Seconds(recording.magnitude.size());
  EXPECT_LT(recording.LastLoud(0.02f), length - 1.5) << "held silent for the last 2 s it ran";
}

// A demo key changes the course after the frame showing: a seek forward from there plays on
// from it (the particles the key started go on) instead of restarting from a state kept on the
// course without the key.
TEST_F(PlayerProcessTest, AForwardSeekAfterADemoKeyKeepsTheKeysCourse) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 9.0; })) << player.Title();
  ASSERT_TRUE(player.Press("Left"));
  ASSERT_TRUE(ParseSeekLine(player.WaitForLineStartingWith("seek back from "))) << player.Console();
  ASSERT_TRUE(player.Press("space"));
  const double pausedAt = TimeIn(player.WaitForLineStartingWith("paused at T = "));
  ASSERT_LT(pausedAt, 7.0) << "a state kept on the way lies between the key and the target";
  ASSERT_TRUE(player.Press("1"));
  ASSERT_TRUE(player.WaitForLines({"paused at T = ", " StartStopParticle()"})) << player.Console();
  ASSERT_TRUE(player.Press("Right"));
  const std::optional<SeekLine> forward = ParseSeekLine(player.WaitForLineStartingWith("seek forward from "));
  ASSERT_TRUE(forward) << player.Console();
  EXPECT_NEAR(forward->to, pausedAt + 5.0, kSeekTolerance);
  EXPECT_FALSE(forward->restartedAt && *forward->restartedAt > pausedAt + 0.006)
      << "restarted from a state kept after the key, on the course without it";
  EXPECT_EQ(player.LinesStartingWith(" StartStopParticle()").size(), 1u) << "the particles stay";
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// Fifty arrow presses a second queue far more seeks than can run; they coalesce into the last
// target, and a close asked for meanwhile ends the player.
TEST_F(PlayerProcessTest, ManySeekPressesCoalesceAndACloseEndsThePlayer) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  constexpr int kPresses = 200;
  for (int press = 0; press < kPresses; ++press) {
    ASSERT_TRUE(player.Press(press % 3 == 2 ? "Left" : "Right"));
    player.Read(milliseconds(20));
  }
  ASSERT_TRUE(test::RequestClose(player.Window()));
  EXPECT_EQ(player.WaitForExit(), 0) << player.Console();
  EXPECT_LT(player.LinesStartingWith("seek ").size(), static_cast<size_t>(kPresses / 4)) << player.Console();
}

// Seeks while paused start no sound: the recording is silent from the pause to the end, where
// the minuet (from 89 s) played until the pause.
TEST_F(PlayerProcessTest, SeeksWhilePausedPlayNoSound) {
  const std::string path = test::RecordOpenAlOutput();
  double silentSeconds = 0;
  {
    Player player({"--from", "92"});
    ASSERT_STARTED(player);
    ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 92.5; })) << player.Title();
    ASSERT_TRUE(player.Press("space"));
    ASSERT_FALSE(player.WaitForLineStartingWith("paused at T = ").empty()) << player.Console();
    const auto pausedSeen = std::chrono::steady_clock::now();
    for (const char* key : {"Left", "Right"}) {
      const size_t before = player.LinesStartingWith("seek ").size();
      ASSERT_TRUE(player.Press(key));
      ASSERT_TRUE(player.WaitForLines(std::vector<std::string>(before + 1, "seek "))) << player.Console();
    }
    player.Read(milliseconds(1000));
    EXPECT_EQ(player.Quit(), 0) << player.Console();
    silentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pausedSeen).count();
  }
  const test::Recording recording = test::ReadRecording(path);
  EXPECT_GT(recording.Peak(), 0.02f);
  const double length = recording.Seconds(recording.magnitude.size());
  // The lines and the exit are seen up to a read's interval after they happen.
  // Silence is zero in the recording: any sound at all counts.
  EXPECT_LT(recording.LastLoud(0.001f), length - silentSeconds + 0.3)
      << "a sound played while paused; recorded " << length << " s, silent for the last " << silentSeconds;
}

// A copy of the content's folders made of links to the repository's files, but for the shader
// folder, whose files are copies the test may change; the player starts in run/.
class ContentCopy {
 public:
  ContentCopy() {
    std::string pattern = (fs::temp_directory_path() / "lumivane-player-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    const fs::path source = LUMIVANE_SOURCE_DIR;
    for (const char* folder : {"Model", "sound", "video"})
      fs::create_directory_symlink(source / folder, root_ / folder);
    fs::copy(source / "shader", root_ / "shader");
    fs::create_directories(root_ / "run");
  }
  ~ContentCopy() { fs::remove_all(root_); }
  std::string runDirectory() const { return (root_ / "run").string(); }
  fs::path shader(const std::string& fileName) const { return root_ / "shader" / fileName; }

 private:
  fs::path root_;
};

std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Saved the way a program writes a file: opened, written, closed.
void Save(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The share of the window's pixels that are pure magenta, a colour the demo never shows.
double MagentaShare(const test::CapturedPicture& picture) {
  size_t magenta = 0;
  const size_t pixels = picture.rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i)
    if (picture.rgb[3 * i] == 255 && picture.rgb[3 * i + 1] == 0 && picture.rgb[3 * i + 2] == 255) ++magenta;
  return pixels ? static_cast<double>(magenta) / pixels : 0.0;
}

// The room of the first scene is drawn with the light-map program. A good edit, saved while the
// player is paused, paints the held frame magenta; a broken edit while it plays names its file and
// line, and the magenta program goes on drawing.
TEST_F(PlayerProcessTest, SavedShaderEditsAreBuiltWhilePausedOrPlaying) {
  ContentCopy content;
  Player player({}, content.runDirectory());
  ASSERT_STARTED(player);
  const test::WindowContents window(player.Window());
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 0.5; })) << player.Title();
  EXPECT_LT(MagentaShare(window.Grab()), 0.01);
  const fs::path fragment = content.shader("lightmap.frag");
  const std::string original = ReadText(fragment);
  const std::string magenta = Replaced(original, "out_color = vec4(albedo * irradiance + shine, eyeDistance);",
                                       "out_color = vec4(1.0, 0.0, 1.0, eyeDistance);");
  ASSERT_NE(magenta, original);
  ASSERT_TRUE(player.Press("space"));
  const double pausedAt = TimeIn(player.WaitForLineStartingWith("paused at T = "));
  Save(fragment, magenta);
  const std::string rebuilt = "The program ../shader/lightmap was rebuilt after a change of lightmap.frag";
  ASSERT_TRUE(player.WaitForLines({rebuilt})) << player.Console();
  EXPECT_TRUE(player.WaitUntil([&] { return MagentaShare(window.Grab()) > 0.2; }))
      << "the new program draws the held frame";
  EXPECT_NEAR(*player.TitleTime(), pausedAt, 0.006) << player.Title();
  ASSERT_TRUE(player.Press("space"));
  ASSERT_TRUE(player.WaitForTitleTime([&](double t) { return t > pausedAt + 0.2; })) << player.Title();
  EXPECT_GT(MagentaShare(window.Grab()), 0.2) << "and the frames after it";

  // An undeclared name on the line that writes the colour.
  const std::string broken = Replaced(magenta, "1.0, eyeDistance);", "1.0, eyeDistanc);");
  const auto line = std::count(broken.begin(), broken.begin() + broken.find("eyeDistanc);"), '\n') + 1;
  Save(fragment, broken);
  ASSERT_TRUE(player.WaitForLines({rebuilt, "Shader compilation failed."})) << player.Console();
  player.Read(milliseconds(500));
  const double brokenAt = *player.TitleTime();
  ASSERT_TRUE(player.WaitForTitleTime([&](double t) { return t > brokenAt + 0.5; })) << "the demo goes on";
  EXPECT_TRUE(test::HasLinesInOrder(player.Errors(),
                                    {"The shader file ../shader/lightmap.frag does not compile: 0:" +
                                         std::to_string(line) + "(",
                                     "The program ../shader/lightmap keeps its previous build."}))
      << player.Errors();
  EXPECT_GT(MagentaShare(window.Grab()), 0.2) << "the last good program goes on drawing";
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}


// The overlay's timeline bar along the bottom: x names a T, 0 to 140 s.
int BarX(double time) { return static_cast<int>(std::lround(TimelineGeometry::XAt(time))); }
constexpr int kBarY = static_cast<int>((TimelineGeometry::kTop + TimelineGeometry::kBottom) / 2);

// The window's pixels as a picture of the test support's kind.
test::Picture AsPicture(const test::CapturedPicture& captured) { return {captured.width, captured.height, captured.rgb}; }

// The largest difference of one channel between the pictures over the rows and columns given.
int LargestDifference(const test::Picture& a, const test::Picture& b, int left, int top, int right, int bottom) {
  int largest = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t at = (static_cast<size_t>(y) * a.width + x) * 3 + c;
        largest = std::max(largest, std::abs(int(a.rgb[at]) - int(b.rgb[at])));
      }
  return largest;
}

// The file a "saved NAME" line names, in the player's working directory.
fs::path SavedFile(Player& player, const std::string& prefix) {
  const std::string line = player.WaitForLineStartingWith("saved " + prefix);
  return line.empty() ? fs::path() : fs::path(LUMIVANE_BINARY_DIR) / line.substr(6);
}

TEST_F(PlayerProcessTest, AClickOnTheTimelineSeeksThereAndPlaysOn) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 1.0; })) << player.Title();
  const int x = BarX(100.0);
  ASSERT_TRUE(player.Click(x, kBarY));
  const std::optional<SeekLine> seek = ParseSeekLine(player.WaitForLineStartingWith("scrub from "));
  ASSERT_TRUE(seek) << player.Console();
  EXPECT_NEAR(seek->to, TimelineGeometry::TimeAt(static_cast<float>(x)), kSeekTolerance);
  EXPECT_EQ(player.LinesStartingWith("scrub from ").size(), 1u) << player.Console();
  ASSERT_FALSE(player.WaitForLineStartingWith("playing on from T = ").empty()) << player.Console();
  EXPECT_TRUE(player.WaitForTitleTime([&](double t) { return t > seek->to + 0.2; })) << player.Title();
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// Pressed at 40 s and dragged to 50 s a second at a time: a frame shows at each T passed, and
// on release the demo plays on from the last.
TEST_F(PlayerProcessTest, ADragOnTheTimelineShowsTheTimesItPasses) {
  Player player;
  ASSERT_STARTED(player);
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 0.5; })) << player.Title();
  ASSERT_TRUE(player.Mouse({{test::MouseEvent::kMove, BarX(40), kBarY}, {test::MouseEvent::kPress, BarX(40), kBarY}}));
  std::vector<double> passed;
  for (int second = 40; second <= 50; ++second) {
    const int x = BarX(second);
    ASSERT_TRUE(player.Mouse({{test::MouseEvent::kMove, x, kBarY}}));
    const double target = TimelineGeometry::TimeAt(static_cast<float>(x));
    ASSERT_TRUE(player.WaitForTitleTime([&](double t) { return std::fabs(t - target) < kSeekTolerance; }))
        << second << " s: " << player.Title();
    passed.push_back(*player.TitleTime());
    EXPECT_EQ(player.Title().find(" fps"), std::string::npos) << "held while dragged: " << player.Title();
  }
  ASSERT_TRUE(player.Mouse({{test::MouseEvent::kRelease, BarX(50), kBarY}}));
  const std::string resumed = player.WaitForLineStartingWith("playing on from T = ");
  EXPECT_NEAR(TimeIn(resumed), passed.back(), 0.006) << player.Console();
  EXPECT_TRUE(player.WaitForTitleTime([&](double t) { return t > passed.back() + 0.2; })) << player.Title();
  EXPECT_GE(player.LinesStartingWith("scrub from ").size(), passed.size()) << player.Console();
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// The overlay's rows in the target list, as it lays them out.
constexpr int kWholeWindowX = 630, kDisplayRowY = 45, kSceneColourRowY = 105, kTargetRowX = 640;

// The scene's colour target chosen and shown over the whole window: where no panel covers it, the
// window holds the target's texels as the player reads them back.
TEST_F(PlayerProcessTest, AChosenTargetShowsItsOwnTexels) {
  Player player({"--from", "35"});
  ASSERT_STARTED(player);
  const test::WindowContents window(player.Window());
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 35.2; })) << player.Title();
  ASSERT_TRUE(player.Press("space"));
  ASSERT_FALSE(player.WaitForLineStartingWith("paused at T = ").empty()) << player.Console();
  ASSERT_TRUE(player.Click(kWholeWindowX, kDisplayRowY));
  // The overlay takes one click a frame.
  ASSERT_FALSE(player.WaitForLineStartingWith("the chosen target shows over the whole window").empty())
      << player.Console();
  ASSERT_TRUE(player.Click(kTargetRowX, kSceneColourRowY));
  ASSERT_FALSE(player.WaitForLineStartingWith("showing the target scene: colour").empty()) << player.Console();
  ASSERT_TRUE(player.Press("p"));
  const fs::path saved = SavedFile(player, "target-");
  ASSERT_FALSE(saved.empty()) << player.Console();
  const test::Picture texels = test::LoadPicture(saved);
  ASSERT_EQ(texels.width, 800);
  // Between the panels and above the timeline's ticks, once the window shows its next frame.
  int difference = -1;
  EXPECT_TRUE(player.WaitUntil([&] {
    const test::Picture shown = AsPicture(window.Grab());
    difference = shown.width == 800 ? LargestDifference(texels, shown, 290, 300, 530, 725) : -1;
    return difference >= 0 && difference <= 1;
  })) << "largest difference " << difference;
  fs::remove(saved);
  fs::remove(SavedFile(player, "frame-"));
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

// Tab hides the overlay: the window then holds the demo's own frame, as the player saves it.
TEST_F(PlayerProcessTest, TabHidesTheOverlayAndLeavesTheDemosFrame) {
  Player player({"--from", "20"});
  ASSERT_STARTED(player);
  const test::WindowContents window(player.Window());
  ASSERT_TRUE(player.WaitForTitleTime([](double t) { return t > 20.2; })) << player.Title();
  ASSERT_TRUE(player.Press("space"));
  ASSERT_FALSE(player.WaitForLineStartingWith("paused at T = ").empty()) << player.Console();
  ASSERT_TRUE(player.Press("p"));
  const fs::path frameFile = SavedFile(player, "frame-");
  ASSERT_FALSE(frameFile.empty()) << player.Console();
  const test::Picture frame = test::LoadPicture(frameFile);
  fs::remove(frameFile);
  ASSERT_EQ(frame.width, 800);
  EXPECT_GT(LargestDifference(frame, AsPicture(window.Grab()), 0, 0, 800, 800), 16) << "the overlay shows";
  ASSERT_TRUE(player.Press("Tab"));
  EXPECT_TRUE(player.WaitUntil([&] { return LargestDifference(frame, AsPicture(window.Grab()), 0, 0, 800, 800) == 0; }))
      << "the demo's frame alone";
  EXPECT_EQ(player.Quit(), 0) << player.Console();
}

}  // namespace
}  // namespace lumivane
