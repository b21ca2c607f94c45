// The capture tool on the wall clock: the demo's frames take the time they take, and the run ends
// with the frame rate per stretch that the window title would have shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

constexpr char kTableTitle[] = "frames a second on the wall clock (1 / frame delta, as the window title shows), per stretch";

std::string CaptureTool() { return std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture"; }

// The row of one stretch after the table's title: its span, frames, median, mean and slowest rate.
struct StretchRow {
  std::string span;
  int frames = 0;
  double median = 0, mean = 0, slowest = 0;
};

std::optional<StretchRow> FindRow(const std::string& out, const std::string& stretch) {
  const size_t table = out.find(kTableTitle);
  if (table == std::string::npos) return std::nullopt;
  const size_t row = out.find("\n" + stretch + " ", table);
  if (row == std::string::npos) return std::nullopt;
  std::istringstream line(out.substr(row + 1 + stretch.size(), out.find('\n', row + 1) - row - 1 - stretch.size()));
  StretchRow parsed;
  if (!(line >> parsed.span >> parsed.frames >> parsed.median >> parsed.mean >> parsed.slowest)) return std::nullopt;
  return parsed;
}

TEST(CaptureWallClockTest, TwoSecondsOfSceneOneReportTheirFrameRate) {
  test::ChildProcess capture({CaptureTool(), "--wall-clock", "--at", "2", "--out",
                              (fs::path(LUMIVANE_BINARY_DIR) / "capture_wall_clock_test").string()},
                             {LUMIVANE_BINARY_DIR, {}});
  const std::optional<int> exitCode = capture.WaitForExit(std::chrono::seconds(300));
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0) << capture.err();
  const std::optional<StretchRow> row = FindRow(capture.out(), "scene 1");
  ASSERT_TRUE(row.has_value()) << capture.out();
  EXPECT_EQ(row->span, "0-25");
  // The first frame has no delta; every other frame until T = 2 counts.
  EXPECT_GE(row->frames, 1);
  EXPECT_GT(row->median, 0);
  EXPECT_GT(row->mean, 0);
  EXPECT_GT(row->slowest, 0);
  EXPECT_LE(row->slowest, row->median);
  // The frames' deltas add up to the T of the last frame, the one pictured.
  const size_t at = capture.out().find(" at T = ");
  ASSERT_NE(at, std::string::npos) << capture.out();
  const double lastTime = std::stod(capture.out().substr(at + 8));
  EXPECT_GE(lastTime, 2.0);
  EXPECT_NEAR(row->frames / row->mean, lastTime, 0.05 * lastTime) << capture.out();
  EXPECT_FALSE(FindRow(capture.out(), "scene 2").has_value()) << capture.out();
}

TEST(CaptureWallClockTest, FixedClockRunsPrintNoFrameRateTable) {
  test::ChildProcess capture({CaptureTool(), "--delta", "0.5", "--until", "0.5", "--out",
                              (fs::path(LUMIVANE_BINARY_DIR) / "capture_wall_clock_test").string()},
                             {LUMIVANE_BINARY_DIR, {}});
  const std::optional<int> exitCode = capture.WaitForExit(std::chrono::seconds(300));
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0) << capture.err();
  EXPECT_EQ(capture.out().find(kTableTitle), std::string::npos) << capture.out();
}

TEST(CaptureWallClockTest, FixedStepOptionsAreRefusedBeforeStartUp) {
  const std::vector<std::vector<std::string>> refused = {
      {"--wall-clock", "--delta", "0.1"}, {"--fps", "30", "--wall-clock"}, {"--wall-clock", "--wav", "out.wav"}};
  for (const std::vector<std::string>& options : refused) {
    std::vector<std::string> command = {CaptureTool()};
    command.insert(command.end(), options.begin(), options.end());
    test::ChildProcess capture(command, {LUMIVANE_BINARY_DIR, {}});
    const std::optional<int> exitCode = capture.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(exitCode.has_value()) << options[0];
    EXPECT_EQ(*exitCode, 2) << options[0];
    EXPECT_NE(capture.err().find("--wall-clock goes without --delta, --fps, --video and --wav"), std::string::npos)
        << capture.err();
  }
}

}  // namespace
}  // namespace lumivane
