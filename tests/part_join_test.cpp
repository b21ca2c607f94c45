// lumivane-capture --chunk K/N and --join as a job runner runs them: the parts of one recording
// join in any order into it; a gap, an overlap, a part of another recording, a cut or damaged
// part and a file that is no part are refused with a message naming it, and leave nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/RecordedMedia.h"
#include "support/ToolRun.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Three parts of a short recording, one part of a recording at another quality, and copies of
// the second part cut short and with damaged bytes.
class PartJoinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ctest runs each test in a process of its own, side by side.
    folder_ = fs::path(LUMIVANE_BINARY_DIR) / "part_join_test" / std::to_string(getpid());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* chunk : {"1/3", "2/3", "3/3"}) Record(folder_ / "demo.mp4", chunk, "0");
    Record(folder_ / "other.mp4", "2/3", "10");
    const std::string second = Bytes(Part(2));
    Write(folder_ / "cut.mkv", second.substr(0, second.size() * 2 / 3));
    std::string damaged = second;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    Write(folder_ / "damaged.mkv", damaged);
    Write(folder_ / "notes.mkv", "not a video\n");
  }

  static void Record(const fs::path& video, const std::string& chunk, const std::string& quality) {
    const test::ToolRun run = test::RunCapture({"--video", video.string(), "--chunk", chunk, "--fps", "30", "--size", "96x96",
                                    "--quality", quality, "--until", "1.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static fs::path Part(int chunk) {
    return folder_ / ("demo.mp4.chunk-" + std::to_string(chunk) + "-of-3.mkv");
  }

  static test::ToolRun Join(const std::vector<fs::path>& parts, const fs::path& video) {
    std::vector<std::string> arguments = {"--join"};
    for (const fs::path& part : parts) arguments.push_back(part.string());
    arguments.insert(arguments.end(), {"--video", video.string()});
    return test::RunCapture(arguments);
  }

  static inline fs::path folder_;
};

TEST_F(PartJoinTest, PartsInAnyOrderJoinIntoTheRecording) {
  const fs::path video = folder_ / "joined.mp4";
  const test::ToolRun run = Join({Part(3), Part(1), Part(2)}, video);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("joined 3 parts into " + video.string() + ": 45 frames"), std::string::npos) << run.out;
  const test::RecordedMedia media = test::ReadRecordedMedia(video.string());
  EXPECT_EQ(media.pictures.size(), 45u);
  EXPECT_EQ(media.width, 96);
  EXPECT_EQ(media.audioCodec, "aac");
  EXPECT_NEAR(media.samples.size() / 2.0, 1.5 * 48000, 1024);
}

TEST_F(PartJoinTest, WhatMakesNoRecordingIsRefusedNamingThePart) {
  struct Case {
    const char* what;
    std::vector<fs::path> parts;
    fs::path named;
    std::string message;
  };
  const Case cases[] = {
      {"a gap", {Part(1), Part(3)}, Part(3), "frames 15 to 29 are missing before it after " + Part(1).string()},
      {"the end missing", {Part(1), Part(2)}, Part(2), "frames 30 to 44 are missing after it"},
      {"the start missing", {Part(2), Part(3)}, Part(2), "frames 0 to 14 are missing before it at the start"},
      {"an overlap", {Part(1), Part(2), Part(2), Part(3)}, Part(2), "overlaps " + Part(2).string()},
      {"another recording", {Part(1), folder_ / "other.mp4.chunk-2-of-3.mkv", Part(3)},
       folder_ / "other.mp4.chunk-2-of-3.mkv", "a part of another recording than " + Part(1).string() +
       " (quality 10, not 0)"},
      {"a cut part", {Part(1), folder_ / "cut.mkv", Part(3)}, folder_ / "cut.mkv", "is cut or damaged"},
      {"a damaged part", {Part(1), folder_ / "damaged.mkv", Part(3)}, folder_ / "damaged.mkv",
       "is cut or damaged: its bytes do not match their checksum"},
      {"no part", {Part(1), folder_ / "notes.mkv", Part(3)}, folder_ / "notes.mkv", "cannot be read"},
      {"a whole recording", {Part(1), folder_ / "whole.mp4"}, folder_ / "whole.mp4",
       "is no part of a recording made in chunks"},
      {"a missing file", {Part(1), folder_ / "absent.mkv"}, folder_ / "absent.mkv", "cannot be read"},
  };
  ASSERT_EQ(test::RunCapture({"--video", (folder_ / "whole.mp4").string(), "--fps", "30", "--size", "96x96", "--until", "0.5"})
                .exitCode,
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path video = folder_ / "refused.mp4";
    const test::ToolRun run = Join(c.parts, video);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lumivane-capture: " + c.named.string() + ": " + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(video));
    EXPECT_FALSE(fs::exists(video.string() + ".part"));
  }
}

}  // namespace
}  // namespace lumivane
