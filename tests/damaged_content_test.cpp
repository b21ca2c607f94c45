// Content files damaged three ways (deleted, cut in half, replaced by 4 KiB of random bytes),
// each in its own copy of the content: the real capture tool plays the set-up and a few frames
// over the whole timeline up to the particles. None may crash, stay silent or cost much memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ConsoleCapture.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

enum class Damage { Missing, Cut, Garbage };
const char* DamageName(Damage damage) {
  return damage == Damage::Missing ? "missing" : damage == Damage::Cut ? "cut" : "garbage";
}

// One file of each kind the demo reads; the minimal program is the one whose loss ends the
// start-up by design.
const char* const kContentFiles[] = {
    "Model/box.fbx",          "Model/figure.fbx",
    "Model/glass.fbx",        "Model/kugel.fbx",
    "Model/living_room2.fbx", "Model/scene8.fbx",
    "Model/sleep_room.fbx",   "Model/transparent_living_room.fbx",
    "Model/figure_diffuse.png", "Model/glass_normal.png",
    "Model/living_room2_tv_bezel_diffuse.jpg", "sound/souond.fev",
    "sound/start.ogg",        "sound/menuet_l.ogg",
    "video/Komp 1_1.avi",     "shader/minimal.vert",
    "shader/parallax.frag",
    "shader/raycasting.frag",
};

bool EndsStartUp(const std::string& file) { return fs::path(file).stem() == "minimal"; }

// A copy of the content's folders made of links to the repository's files, but for the
// damaged one (none when `file` is empty), and a build/ folder to run in.
class DamagedTree {
 public:
  DamagedTree(const std::string& file, Damage damage) {
    std::string pattern = (fs::temp_directory_path() / "lumivane-damaged-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    const fs::path source = LUMIVANE_SOURCE_DIR;
    for (const char* folder : {"Model", "shader", "sound", "video"}) {
      fs::create_directories(root_ / folder);
      for (const auto& entry : fs::directory_iterator(source / folder))
        fs::create_symlink(entry.path(), root_ / folder / entry.path().filename());
    }
    fs::create_directories(root_ / "build");
    if (!file.empty()) Damage_(source / file, root_ / file, damage);
  }
  ~DamagedTree() { fs::remove_all(root_); }
  std::string runDirectory() const { return (root_ / "build").string(); }

 private:
  static void Damage_(const fs::path& original, const fs::path& copy, Damage damage) {
    fs::remove(copy);
    if (damage == Damage::Missing) return;
    std::string bytes;
    if (damage == Damage::Cut) {
      std::ifstream in(original, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      bytes.resize(bytes.size() / 2);
    } else {
      std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(original.filename().string())));
      for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random() & 0xff);
    }
    std::ofstream(copy, std::ios::binary) << bytes;
  }

  fs::path root_;
};

struct Outcome {
  std::string file;
  Damage damage;
  std::optional<int> exitCode;
  long peakMiB = 0;
  std::string out, err;
};

Outcome Play(const std::string& file, Damage damage) {
  const DamagedTree tree(file, damage);
  ChildProcess::Options options;
  options.workingDirectory = tree.runDirectory();
  // A device that plays into nothing: the sound project and its files are read as with a card.
  options.environment = {{"ALSOFT_DRIVERS", "null"}};
  // Frames at 0, 26, ..., 104 s: both scenes, the video and the particles.
  ChildProcess capture({std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", "--until", "104", "--delta",
                        "26", "--out", tree.runDirectory()},
                       options);
  Outcome outcome{file, damage, std::nullopt, 0, {}, {}};
  outcome.exitCode = capture.WaitForExit(std::chrono::seconds(300));
  outcome.peakMiB = capture.peakResidentKiB() / 1024;
  outcome.out = capture.out();
  outcome.err = capture.err();
  return outcome;
}

// Runs every case, two at a time: each is one process that mostly waits on the rasterizer.
std::vector<Outcome> PlayAll(const std::vector<std::pair<std::string, Damage>>& cases) {
  std::vector<Outcome> outcomes(cases.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < cases.size(); i = next++) outcomes[i] = Play(cases[i].first, cases[i].second);
  };
  std::thread other(worker);
  worker();
  other.join();
  return outcomes;
}

bool HasGlErrorLine(const std::string& err) {
  const std::vector<std::string> lines = test::Lines(err);
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.rfind("GL - ", 0) == 0 || line.rfind("GL: ", 0) == 0; });
}

// A model file names its textures twice: beside itself and by the absolute path it was made
// with. A texture deleted here that still exists at that path is not missing to the demo.
bool LoadedFromItsAbsolutePath(const Outcome& o, const std::string& name) {
  for (const std::string& line : test::Lines(o.out))
    if (line.rfind("LOAD IMG: /", 0) == 0 && fs::path(line).filename() == name) return fs::exists(line.substr(10));
  return false;
}

TEST(DamagedContentTest, EveryDamagedFileIsNamedWithoutCrashOrGlErrorOrMuchMemory) {
  std::vector<std::pair<std::string, Damage>> cases = {{"", Damage::Missing}};  // first: intact content
  for (const char* file : kContentFiles)
    for (Damage damage : {Damage::Missing, Damage::Cut, Damage::Garbage}) cases.emplace_back(file, damage);
  const std::vector<Outcome> outcomes = PlayAll(cases);

  const Outcome& intact = outcomes.front();
  ASSERT_EQ(intact.exitCode, 0) << intact.err;
  ASSERT_FALSE(HasGlErrorLine(intact.err)) << intact.err;
  long worstPeakMiB = 0;
  for (size_t i = 1; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    SCOPED_TRACE(o.file + " " + DamageName(o.damage));
    const std::string name = fs::path(o.file).filename().string();
    if (EndsStartUp(o.file)) {
      EXPECT_EQ(o.exitCode, 1) << o.err;
      EXPECT_NE(o.err.find("Could not compile minimal shader program."), std::string::npos) << o.err;
    } else {
      EXPECT_EQ(o.exitCode, 0) << o.err;
    }
    if (!(o.damage == Damage::Missing && LoadedFromItsAbsolutePath(o, name))) {
      EXPECT_NE(o.err.find(name), std::string::npos) << "no message names " << name << ":\n" << o.err;
    }
    EXPECT_FALSE(HasGlErrorLine(o.err)) << o.err;
    EXPECT_LE(o.peakMiB, intact.peakMiB + 150) << "intact content peaks at " << intact.peakMiB << " MiB";
    worstPeakMiB = std::max(worstPeakMiB, o.peakMiB);
  }
  RecordProperty("intact_peak_MiB", static_cast<int>(intact.peakMiB));
  RecordProperty("worst_damaged_peak_MiB", static_cast<int>(worstPeakMiB));
}

}  // namespace
}  // namespace lumivane
