// Every segment of the demo at 10 frames per second through lumivane-capture, each reached by a
// fast start (which draws the very frame a run from 0 draws there): pictures of every segment are
// real pictures, each effect switch changes the picture, every picture still looks like its
// committed reference frame, the profiles hold every segment, and no frame drawn reports an
// OpenGL error.
//
// With LUMIVANE_WRITE_REFERENCE_FRAMES set, the run writes the reference frames instead of
// comparing against them (tools/update-reference-frames does this).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// Every segment with its frames, and the passes and steps that only some segments have, over
// the profiles of all runs.
void ExpectProfilesOfEverySegment(const std::vector<fs::path>& files) {
  std::multiset<std::string> segments;
  std::set<std::string> items;
  for (const fs::path& file : files) {
    const auto rows = ReadCsv(file);
    ASSERT_FALSE(rows.empty()) << file;
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"segment", "frames", "item", "clock", "calls", "total_ms",
                                                      "ms_per_frame"}));
    std::set<std::string> segmentsOfFile;
    for (size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string>& row = rows[r];
      ASSERT_EQ(row.size(), 7u) << r;
      segmentsOfFile.insert(row[0]);
      items.insert(row[2] + " " + row[3]);
      EXPECT_GE(std::stod(row[5]), 0) << row[2];
      // The bedroom is drawn twice in each of its frames.
      if (row[0] == "scene 1" && row[2] == "mainPass1") {
        EXPECT_EQ(std::stoi(row[4]), 2 * std::stoi(row[1]));
      }
    }
    segments.insert(segmentsOfFile.begin(), segmentsOfFile.end());
  }
  for (const DemoSegment& segment : DemoSegments()) EXPECT_GE(segments.count(segment.name), 1u) << segment.name;
  for (const char* item : {"dofBlurPass gpu", "motionBlurPass gpu", "sparks cpu", "particles cpu",
                           "fluidRayPass gpu", "smoke cpu", "video cpu", "figures and room sort cpu"})
    EXPECT_EQ(items.count(item), 1u) << item;
}

// Each run starts at its moment and profiles a few frames from there.
struct CaptureRun {
  double from;
  const Shot* shot;  // null: a profile only, for a segment without a picture
  std::optional<int> exitCode;
  std::string out, err;
};

constexpr double kProfiledSeconds = 0.3;

std::vector<CaptureRun> PlannedRuns() {
  std::vector<CaptureRun> runs;
  for (const Shot& shot : kShots) runs.push_back({shot.time, &shot, std::nullopt, {}, {}});
  for (const DemoSegment& segment : DemoSegments()) {
    const bool shown = std::any_of(std::begin(kShots), std::end(kShots), [&](const Shot& shot) {
      return shot.time >= segment.start && shot.time < segment.end;
    });
    if (!shown) runs.push_back({(segment.start + segment.end) / 2, nullptr, std::nullopt, {}, {}});
  }
  return runs;
}

fs::path ProfileFile(const fs::path& directory, const CaptureRun& run) {
  return directory / ("profile-" + std::to_string(static_cast<int>(run.from * 10)) + ".csv");
}

void Capture(const fs::path& directory, CaptureRun& run) {
  const std::string from = std::to_string(run.from);
  std::vector<std::string> command = {std::string(LUMIVANE_BINARY_DIR) + "/tools/lumivane-capture", "--from", from,
                                      "--until", std::to_string(run.from + kProfiledSeconds), "--delta", "0.1",
                                      "--out", directory.string(), "--profile", ProfileFile(directory, run).string()};
  if (run.shot) command.insert(command.end(), {"--at", from});
  test::ChildProcess capture(command, {LUMIVANE_BINARY_DIR, {}});
  run.exitCode = capture.WaitForExit(std::chrono::seconds(600));
  run.out = capture.out();
  run.err = capture.err();
}

// Two runs at a time: each is one process that mostly waits on the rasterizer.
void CaptureAll(const fs::path& directory, std::vector<CaptureRun>& runs) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < runs.size(); i = next++) Capture(directory, runs[i]);
  };
  std::thread other(worker);
  worker();
  other.join();
}

TEST(DemoCaptureTest, EverySegmentFromAFastStartAtTenFramesPerSecond) {
  const fs::path directory = fs::path(LUMIVANE_BINARY_DIR) / "demo_capture_test";
  fs::remove_all(directory);
  std::vector<CaptureRun> runs = PlannedRuns();
  CaptureAll(directory, runs);
  std::vector<fs::path> profiles;
  for (const CaptureRun& run : runs) {
    SCOPED_TRACE("from " + std::to_string(run.from));
    ASSERT_TRUE(run.exitCode.has_value()) << "the capture did not finish";
    EXPECT_EQ(*run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("GL - "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("GL: Unknown error."), std::string::npos);
    EXPECT_NE(run.out.find("frame times in milliseconds"), std::string::npos);
    profiles.push_back(ProfileFile(directory, run));
  }
  ExpectProfilesOfEverySegment(profiles);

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
