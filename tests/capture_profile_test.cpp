// The capture tool's --profile file: JSON by its name, a clear refusal of other names, and a
// message naming the file when it cannot be written. (The CSV of a whole run is checked by the
// whole-run capture test.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ToolRun.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Three frames of scene 1.
test::ToolRun CaptureWithProfile(const std::string& profileFile) {
  return test::RunCapture({"--delta", "0.5", "--until", "1", "--out",
                           (fs::path(LUMIVANE_BINARY_DIR) / "capture_profile_test").string(), "--profile", profileFile});
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CaptureProfileTest, JsonFileHoldsEveryPassOfTheSegment) {
  const fs::path file = fs::path(LUMIVANE_BINARY_DIR) / "capture_profile_test.json";
  fs::remove(file);
  const test::ToolRun run = CaptureWithProfile(file.string());
  ASSERT_TRUE(run.exitCode.has_value());
  EXPECT_EQ(*run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("pass and step times in milliseconds per frame"), std::string::npos);
  const std::string json = ReadAll(file);
  EXPECT_NE(json.find("{\"segment\": \"scene 1\", \"frames\": 3,"), std::string::npos) << json;
  // The first frame also renders both cube passes; every frame the bedroom twice and the blur.
  // Each pass is timed twice: on the GL clock and while the frame thread issues it.
  for (const char* pass : {"{\"name\": \"mainPass1\", \"clock\": \"gpu\", \"calls\": 6,",
                           "{\"name\": \"shadowBlurPass0\", \"clock\": \"gpu\", \"calls\": 3,",
                           "{\"name\": \"figurePass1\", \"clock\": \"gpu\", \"calls\": 3,",
                           "{\"name\": \"envCubePass1\", \"clock\": \"gpu\", \"calls\": 1,",
                           "{\"name\": \"mainPass1\", \"clock\": \"issue\", \"calls\": 6,",
                           "{\"name\": \"envCubePass1\", \"clock\": \"issue\", \"calls\": 1,"})
    EXPECT_NE(json.find(pass), std::string::npos) << pass << " in " << json;
  EXPECT_EQ(json.back(), '\n');
}

TEST(CaptureProfileTest, AFileThatCannotBeWrittenIsNamedAndFailsTheRun) {
  const std::string file = (fs::path(LUMIVANE_BINARY_DIR) / "no-such-directory" / "profile.csv").string();
  const test::ToolRun run = CaptureWithProfile(file);
  ASSERT_TRUE(run.exitCode.has_value());
  EXPECT_EQ(*run.exitCode, 1);
  EXPECT_NE(run.err.find("profile file " + file + ": could not be written"), std::string::npos) << run.err;
}

TEST(CaptureProfileTest, OtherFileNamesAreRefusedBeforeStartUp) {
  for (const std::string name : {"profile.txt", "profile", "profile.csv.bak"}) {
    test::ChildProcess capture({std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", "--profile", name},
                               {LUMIVANE_BINARY_DIR, {}});
    const std::optional<int> exitCode = capture.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(exitCode.has_value()) << name;
    EXPECT_EQ(*exitCode, 2) << name;
    EXPECT_NE(capture.err().find("--profile needs a file name ending in .csv or .json"), std::string::npos)
        << capture.err();
  }
}

}  // namespace
}  // namespace lumivane
