// The player's overlay lives in the player alone: the capture tool built with the player's code
// (Dear ImGui among it) linked in draws the very frames the capture tool draws without it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The picture at 92 s (particles and bloom) of a fast start from 91 s, in its own folder.
std::string CapturedAt92(const std::string& executable, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  test::ChildProcess capture({executable, "--from", "91", "--until", "92", "--delta", "0.1", "--at", "92", "--out",
                              folder.string()},
                             {LUMIVANE_BINARY_DIR, {}});
  EXPECT_EQ(capture.WaitForExit(std::chrono::seconds(600)), 0) << capture.err();
  return Bytes(folder / "capture-092.00.png");
}

TEST(PlayerCodeCaptureTest, LinkingThePlayersCodeChangesNoFrame) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under Xvfb)";
  const fs::path root = fs::path(LUMIVANE_BINARY_DIR) / "player_code_capture_test";
  const std::string without = CapturedAt92(std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", root / "without");
  const std::string with = CapturedAt92(LUMIVANE_CAPTURE_WITH_PLAYER_CODE, root / "with");
  ASSERT_FALSE(without.empty());
  EXPECT_TRUE(with == without) << "the pictures differ";
  fs::remove_all(root);
}

}  // namespace
}  // namespace lumivane
