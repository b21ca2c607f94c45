// The whole demo from 0 to 140 s at 10 frames per second through lumivane-capture: pictures of
// every segment are real pictures, each effect switch changes the picture, every picture still
// looks like its committed reference frame, and no frame reports an OpenGL error.
//
// With LUMIVANE_WRITE_REFERENCE_FRAMES set, the run writes the reference frames instead of
// comparing against them (tools/update-reference-frames does this).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/timeline/DemoSegments.h"
#include "support/ChildProcess.h"
#include "support/FrameComparison.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using test::Picture;

// References are an 800 x 800 frame averaged over 5 x 5 blocks.
constexpr int kReferenceScale = 5;
// A frame still looks the same when no channel is off by more than 1 level on average and at
// most 0.5 % of the reference's pixels are off by more than 24 levels. Half-float targets move
// the mean by about 0.1; another frame of the video on its screen moves it by 1.3 and 0.9 % of
// the pixels, so a moved, missing or recoloured object breaks one of them.
constexpr double kMaxChannelMean = 1.0;
constexpr double kMaxShareBeyond = 0.005;
constexpr int kPixelThreshold = 24;

fs::path ReferenceDirectory() { return fs::path(LUMIVANE_TEST_DATA) / "reference-frames"; }

struct Shot {
  double time;
  const char* what;
};

// One picture per stretch of the script, in time order.
const Shot kShots[] = {
    {10, "scene 1 with the glass figure"},
    {28, "scene 1 with depth of field"},
    {35, "scene 2 with depth of field"},
    {42, "scene 2 without an effect"},
    {50, "the figures"},
    {75, "motion blur"},
    {85, "no effect"},
    {100, "particles and bloom"},
    {132, "smoke"},
};

// Distinct colours at 4-bit precision: a blank or flat frame has one or two.
size_t ColourCount(const Picture& picture) {
  std::set<int> colours;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    colours.insert((picture.rgb[i] >> 4) << 8 | (picture.rgb[i + 1] >> 4) << 4 | (picture.rgb[i + 2] >> 4));
  return colours.size();
}

double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
  return sum / static_cast<double>(a.rgb.size());
}

std::string PictureName(double time) {
  char name[32];
  std::snprintf(name, sizeof name, "capture-%06.2f.png", time);
  return name;
}

// Compares a captured frame with its reference, or renews the reference.
void CheckReference(const Picture& frame, const Shot& shot) {
  const Picture small = test::Downscale(frame, kReferenceScale);
  const fs::path reference = ReferenceDirectory() / PictureName(shot.time);
  if (std::getenv("LUMIVANE_WRITE_REFERENCE_FRAMES")) {
    fs::create_directories(ReferenceDirectory());
    ASSERT_TRUE(test::SavePicture(small, reference)) << reference;
    return;
  }
  const Picture expected = test::LoadPicture(reference);
  ASSERT_FALSE(expected.rgb.empty()) << "no reference frame " << reference << " (tools/update-reference-frames)";
  const test::FrameDifference difference = test::Compare(small, expected, kPixelThreshold);
  EXPECT_LE(difference.worstChannelMean, kMaxChannelMean) << shot.what << " no longer looks like " << reference;
  EXPECT_LE(difference.shareBeyond, kMaxShareBeyond) << shot.what << " no longer looks like " << reference;
}

// The fields of each line of a CSV file (quoted fields may hold commas).
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) fields.emplace_back();
      else fields.back() += c;
    }
    rows.push_back(fields);
  }
  return rows;
}

// Every segment with its frames, and the passes and steps that only some segments have.
void ExpectProfileOfWholeRun(const fs::path& file) {
  const auto rows = ReadCsv(file);
  ASSERT_FALSE(rows.empty()) << file;
  EXPECT_EQ(rows.front(), (std::vector<std::string>{"segment", "frames", "item", "clock", "calls", "total_ms",
                                                    "ms_per_frame"}));
  std::set<std::string> segments, items;
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    ASSERT_EQ(row.size(), 7u) << r;
    segments.insert(row[0]);
    items.insert(row[2] + " " + row[3]);
    EXPECT_GE(std::stod(row[5]), 0) << row[2];
    // The bedroom is drawn twice in each of its frames.
    if (row[0] == "scene 1" && row[2] == "mainPass1") {
      EXPECT_EQ(std::stoi(row[4]), 2 * std::stoi(row[1]));
    }
  }
  for (const DemoSegment& segment : DemoSegments()) EXPECT_EQ(segments.count(segment.name), 1u) << segment.name;
  for (const char* item : {"dofBlurPass gpu", "motionBlurPass gpu", "particlePass gpu", "particles cpu",
                           "fluidRayPass gpu", "smoke cpu", "video cpu", "figures and room sort cpu"})
    EXPECT_EQ(items.count(item), 1u) << item;
}

struct CaptureRun {
  std::optional<int> exitCode;
  std::string out, err;
};

CaptureRun CaptureWholeDemo(const fs::path& directory) {
  std::ostringstream times;
  for (const Shot& shot : kShots) times << (&shot == kShots ? "" : ",") << shot.time;
  test::ChildProcess capture({std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", "--at", times.str(),
                              "--delta", "0.1", "--until", "140", "--out", directory.string(), "--profile",
                              (directory / "profile.csv").string()},
                             {LUMIVANE_BINARY_DIR, {}});
  CaptureRun run;
  run.exitCode = capture.WaitForExit(std::chrono::seconds(1500));
  run.out = capture.out();
  run.err = capture.err();
  return run;
}

// One long run serves every check.
TEST(DemoCaptureTest, WholeRunAtTenFramesPerSecond) {
  const fs::path directory = fs::path(LUMIVANE_BINARY_DIR) / "demo_capture_test";
  fs::remove_all(directory);
  const CaptureRun run = CaptureWholeDemo(directory);
  ASSERT_TRUE(run.exitCode.has_value()) << "the capture did not finish";
  EXPECT_EQ(*run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("GL - "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("GL: Unknown error."), std::string::npos);
  EXPECT_NE(run.out.find("frame times in milliseconds"), std::string::npos);

  ExpectProfileOfWholeRun(directory / "profile.csv");

  std::vector<Picture> pictures;
  for (const Shot& shot : kShots) {
    pictures.push_back(test::LoadPicture(directory / PictureName(shot.time)));
    const Picture& picture = pictures.back();
    ASSERT_EQ(picture.width, 800) << shot.what;
    ASSERT_EQ(picture.height, 800) << shot.what;
    EXPECT_GT(ColourCount(picture), 64u) << shot.what << " is not a real picture";
    CheckReference(picture, shot);
  }
  for (size_t i = 1; i < pictures.size(); ++i)
    EXPECT_GT(MeanDifference(pictures[i - 1], pictures[i]), 4.0) << kShots[i - 1].what << " -> " << kShots[i].what;
}

}  // namespace
}  // namespace lumivane
