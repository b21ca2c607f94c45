// The demo captured twice through lumivane-capture, once keeping the targets of passes whose
// inputs did not change and once with LUMIVANE_DRAW_EVERY_PASS set: every picture, in both
// scenes and under every effect, is the same to the bit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/ChildProcess.h"
#include "support/FrameComparison.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

struct Shot {
  const char* time;
  const char* what;
};

const Shot kShots[] = {
    {"010.00", "scene 1"},          {"028.00", "scene 1 with depth of field"},
    {"035.00", "scene 2 with depth of field"}, {"042.00", "scene 2"},
    {"075.00", "motion blur"},      {"100.00", "particles and bloom"},
    {"132.00", "smoke"},
};
constexpr const char* kTimes = "10,28,35,42,75,100,132";

std::unique_ptr<test::ChildProcess> StartCapture(const fs::path& directory, bool drawEveryPass) {
  fs::remove_all(directory);
  test::ChildProcess::Options options{LUMIVANE_BINARY_DIR, {}};
  options.environment["LUMIVANE_DRAW_EVERY_PASS"] =
      drawEveryPass ? std::optional<std::string>("1") : std::nullopt;
  return std::make_unique<test::ChildProcess>(
      std::vector<std::string>{std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", "--at", kTimes,
                               "--delta", "0.5", "--until", "132", "--out", directory.string()},
      options);
}

void ExpectCleanExit(test::ChildProcess& capture, const char* which) {
  const std::optional<int> exitCode = capture.WaitForExit(std::chrono::seconds(900));
  ASSERT_TRUE(exitCode.has_value()) << which << " did not finish";
  EXPECT_EQ(*exitCode, 0) << which << ": " << capture.err();
  EXPECT_EQ(capture.err().find("GL - "), std::string::npos) << which << ": " << capture.err();
}

TEST(KeptPassesCaptureTest, KeepingUnchangedTargetsChangesNoPixel) {
  const fs::path kept = fs::path(LUMIVANE_BINARY_DIR) / "kept_passes_capture_test" / "kept";
  const fs::path drawn = fs::path(LUMIVANE_BINARY_DIR) / "kept_passes_capture_test" / "drawn";
  // Side by side: the two runs share nothing but the content files.
  const auto keeping = StartCapture(kept, false);
  const auto drawing = StartCapture(drawn, true);
  ExpectCleanExit(*keeping, "the capture keeping targets");
  ExpectCleanExit(*drawing, "the capture drawing every pass");
  for (const Shot& shot : kShots) {
    const std::string name = std::string("capture-") + shot.time + ".png";
    const test::Picture a = test::LoadPicture(kept / name);
    const test::Picture b = test::LoadPicture(drawn / name);
    ASSERT_EQ(a.width, 800) << shot.what;
    ASSERT_EQ(b.width, 800) << shot.what;
    EXPECT_TRUE(a.rgb == b.rgb) << shot.what << ": " << kept / name << " differs from " << drawn / name;
  }
}

}  // namespace
}  // namespace lumivane
