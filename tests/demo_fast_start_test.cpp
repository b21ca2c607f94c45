// lumivane-capture --from S as a user runs it: the frame at S from a fast start is the very
// frame a run from 0 draws at S, in each effect, with scripted keys acting before S.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CapturedPicture.h"
#include "support/ChildProcess.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

struct Moment {
  double time;
  const char* what;
};

// One frame in each effect, and one where the sphere shows its cube map (whose faces are
// renewed over four frames).
const Moment kMoments[] = {
    {28, "depth of field in scene 1"},
    {60, "the figures and the sphere"},
    {75, "motion blur"},
    {100, "particles and bloom"},
    {132, "smoke"},
};

struct ScriptedKey {
  const char* time;
  const char* key;
  const char* hold;  // empty: one frame
};

// Keys that change what the later frames show: the light moved for a second, the particle
// effect stopped and a new one started (its random draws go on from the first), the smoke reset
// and started again.
const ScriptedKey kKeys[] = {{"20", "+", "1"}, {"92", "1", ""}, {"93", "1", ""}, {"127", "5", ""}, {"128", "5", ""}};

std::vector<std::string> KeyArguments() {
  std::vector<std::string> arguments;
  for (const ScriptedKey& key : kKeys) {
    arguments.push_back("--key");
    arguments.push_back(std::string(key.time) + ":" + key.key + (*key.hold ? std::string(":") + key.hold : ""));
  }
  return arguments;
}

// A coarse clock: every frame still steps every simulation.
const std::vector<std::string> kClock = {"--delta", "0.5"};

std::string PictureName(double time) {
  char name[32];
  std::snprintf(name, sizeof name, "capture-%06.2f.png", time);
  return name;
}

const fs::path kRoot = fs::path(LUMIVANE_BINARY_DIR) / "demo_fast_start_test";

// The pictures of the run that starts at `time`.
fs::path Folder(double time) { return kRoot / ("from_" + std::to_string(static_cast<int>(time))); }

std::unique_ptr<test::ChildProcess> StartCapture(const fs::path& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture"};
  command.insert(command.end(), kClock.begin(), kClock.end());
  const std::vector<std::string> keys = KeyArguments();
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.insert(command.end(), {"--out", folder.string()});
  return std::make_unique<test::ChildProcess>(command, test::ChildProcess::Options{LUMIVANE_BINARY_DIR, {}});
}

void ExpectFinished(test::ChildProcess& run) {
  EXPECT_EQ(run.WaitForExit(std::chrono::seconds(900)), 0) << run.err();
  EXPECT_EQ(run.err().find("GL - "), std::string::npos) << run.err();
}

// The pixels that differ and by how much at most, for the failure message.
std::string Difference(const test::CapturedPicture& a, const test::CapturedPicture& b) {
  size_t differing = 0;
  int largest = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
    const int difference = std::abs(a.rgb[i] - b.rgb[i]);
    differing += difference != 0;
    largest = std::max(largest, difference);
  }
  std::ostringstream text;
  text << differing << " channel values differ, by up to " << largest;
  return text.str();
}

TEST(DemoFastStartTest, TheFrameAtTheStartIsTheFullRunsFrame) {
  std::ostringstream times;
  for (const Moment& moment : kMoments) times << (&moment == kMoments ? "" : ",") << moment.time;
  fs::remove_all(kRoot);
  const auto full = StartCapture(Folder(0), {"--at", times.str()});
  // The fast starts one after the other beside the long run.
  for (const Moment& moment : kMoments) {
    SCOPED_TRACE(moment.what);
    const std::string time = std::to_string(moment.time);
    const auto fast = StartCapture(Folder(moment.time), {"--from", time, "--at", time});
    ExpectFinished(*fast);
    EXPECT_NE(fast->out().find("fast start to T = "), std::string::npos) << fast->out();
    // The keys before the start acted in the fast start.
    for (const ScriptedKey& key : kKeys) {
      if (std::stod(key.time) >= moment.time) continue;
      EXPECT_NE(fast->out().find(std::string("key ") + key.key + " pressed at T = " + key.time + "\n"),
                std::string::npos)
          << key.key << " at " << key.time;
    }
  }
  ExpectFinished(*full);
  for (const Moment& moment : kMoments) {
    SCOPED_TRACE(moment.what);
    const std::string name = PictureName(moment.time);
    const test::CapturedPicture expected = test::LoadCapturedPicture((Folder(0) / name).string());
    const test::CapturedPicture fast = test::LoadCapturedPicture((Folder(moment.time) / name).string());
    ASSERT_EQ(expected.width, 800);
    ASSERT_EQ(fast.width, 800);
    EXPECT_TRUE(fast.rgb == expected.rgb) << Difference(fast, expected);
  }
  fs::remove_all(kRoot);
}

}  // namespace
}  // namespace lumivane
