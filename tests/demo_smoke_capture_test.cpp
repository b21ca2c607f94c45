// The smoke on its own: one frame of the smoke segment captured twice, once as the demo plays it
// and once with '5' pressed just as the timeline starts the smoke, which stops it again. The two
// pictures may differ only by the light the smoke adds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/CapturedPicture.h"
#include "support/ChildProcess.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// One frame a second: the smoke starts at 125 s and has been stepped seven times by 132 s. The
// frames before 132 s only simulate (a fast start draws the same frame at 132 s).
const std::vector<std::string> kCaptureArguments = {"--at", "132", "--delta", "1", "--from", "132", "--until", "132"};
constexpr char kPictureName[] = "capture-132.00.png";

std::unique_ptr<test::ChildProcess> StartCapture(const fs::path& directory,
                                                 const std::vector<std::string>& extra) {
  fs::remove_all(directory);
  std::vector<std::string> command = {std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture"};
  command.insert(command.end(), kCaptureArguments.begin(), kCaptureArguments.end());
  command.insert(command.end(), extra.begin(), extra.end());
  command.insert(command.end(), {"--out", directory.string()});
  return std::make_unique<test::ChildProcess>(command, test::ChildProcess::Options{LUMIVANE_BINARY_DIR, {}});
}

TEST(DemoSmokeCaptureTest, TheSmokeOnlyAddsLightToAPartOfTheFrame) {
  const fs::path root = fs::path(LUMIVANE_BINARY_DIR) / "demo_smoke_capture_test";
  // Both runs at once: they share nothing but the display.
  const auto withSmoke = StartCapture(root / "with_smoke", {});
  const auto withoutSmoke = StartCapture(root / "without_smoke", {"--key", "125:5"});
  for (test::ChildProcess* run : {withSmoke.get(), withoutSmoke.get()})
    ASSERT_EQ(run->WaitForExit(std::chrono::seconds(900)), 0) << run->err();
  ASSERT_NE(withoutSmoke->out().find("key 5 pressed at T = 125"), std::string::npos);

  const test::CapturedPicture on = test::LoadCapturedPicture((root / "with_smoke" / kPictureName).string());
  const test::CapturedPicture off = test::LoadCapturedPicture((root / "without_smoke" / kPictureName).string());
  ASSERT_EQ(on.width, 800);
  ASSERT_EQ(on.height, 800);
  ASSERT_EQ(off.rgb.size(), on.rgb.size());

  // The smoke is blended by adding its light: it never darkens a pixel.
  size_t changed = 0, darkened = 0;
  int brightest = 0;
  for (size_t i = 0; i < on.rgb.size(); i += 3) {
    int largest = 0;
    for (size_t c = i; c < i + 3; ++c) {
      const int added = on.rgb[c] - off.rgb[c];
      darkened += added < -1;
      largest = std::max(largest, added);
    }
    changed += largest > 2;
    brightest = std::max(brightest, largest);
  }
  const size_t pixels = on.rgb.size() / 3;
  EXPECT_EQ(darkened, 0u);
  EXPECT_GT(changed, pixels / 200) << "the smoke covers less than half a percent of the frame";
  EXPECT_LT(changed, pixels / 4) << "the whole frame changes, not the box";
  EXPECT_GT(brightest, 64) << "the smoke is too faint to see";
  fs::remove_all(root);
}

}  // namespace
}  // namespace lumivane
