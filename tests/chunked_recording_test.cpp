// lumivane-capture --jobs N as a user runs it: a recording made in chunks side by side decodes to
// the very frames and sound of one made in one process, and a failed or stopped one leaves
// nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ToolRun.h"
#include "support/RecordedMedia.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path folder = fs::path(LUMIVANE_BINARY_DIR) / "chunked_recording_test" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A short lossless recording over the start cue, whose sound plays on across the chunks' cuts.
std::vector<std::string> LosslessRecording(const fs::path& video, const fs::path& wave, const std::string& jobs) {
  return {"--video", video.string(), "--wav", wave.string(), "--quality", "0", "--fps", "30", "--size", "160x160",
          "--until", "1.5", "--jobs", jobs};
}

std::vector<size_t> PictureChecksums(const test::RecordedMedia& media) {
  std::vector<size_t> sums;
  for (const std::vector<uint8_t>& picture : media.pictures)
    sums.push_back(std::hash<std::string>{}(std::string(picture.begin(), picture.end())));
  return sums;
}

std::vector<float> WaveSamples(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// Only the files a user asked for are left in the folder.
void ExpectOnly(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST(ChunkedRecordingTest, ThreeChunksDecodeToTheFramesAndSoundOfOneProcess) {
  const fs::path folder = Scratch("lossless");
  const test::ToolRun one = test::RunCapture(LosslessRecording(folder / "one.mp4", folder / "one.wav", "1"));
  const test::ToolRun three = test::RunCapture(LosslessRecording(folder / "three.mp4", folder / "three.wav", "3"));
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(three.exitCode, 0) << three.err;
  EXPECT_NE(three.out.find("recording " + (folder / "three.mp4").string() + " in 3 chunks, 3 side by side (45 frames"),
            std::string::npos)
      << three.out;
  EXPECT_NE(three.out.find("frame 45/45, 3 chunks, 3 at a time"), std::string::npos) << three.out;
  ExpectOnly(folder, {"one.mp4", "one.wav", "three.mp4", "three.wav"});

  const test::RecordedMedia whole = test::ReadRecordedMedia((folder / "one.mp4").string());
  const test::RecordedMedia joined = test::ReadRecordedMedia((folder / "three.mp4").string());
  ASSERT_EQ(whole.pictures.size(), 45u);
  EXPECT_EQ(joined.videoCodec, "h264");
  EXPECT_EQ(joined.rateNumerator, 30);
  EXPECT_EQ(joined.rateDenominator, 1);
  EXPECT_EQ(PictureChecksums(joined), PictureChecksums(whole));
  // Lossless: the frames are not all alike, so equal checksums say something.
  EXPECT_NE(PictureChecksums(whole).front(), PictureChecksums(whole).back());

  EXPECT_EQ(joined.audioCodec, "aac");
  ASSERT_EQ(joined.samples.size(), whole.samples.size());
  EXPECT_TRUE(joined.samples == whole.samples) << "the encoded sound differs";
  const std::vector<float> wave = WaveSamples(folder / "one.wav");
  ASSERT_EQ(wave.size(), 2u * 48000 * 3 / 2);
  EXPECT_TRUE(WaveSamples(folder / "three.wav") == wave) << "the mixed sound differs";
}

// The chunks' processes are the recording's children; the pids of those still running.
std::vector<pid_t> Children(pid_t parent) {
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  std::vector<pid_t> children;
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

bool Running(pid_t pid) { return kill(pid, 0) == 0 && fs::exists("/proc/" + std::to_string(pid)); }

// A longer recording, in 6 chunks 3 at a time, whose chunks are seen at work before the test acts.
struct RunningChunks {
  fs::path folder;
  std::unique_ptr<test::ChildProcess> capture;
  std::vector<pid_t> chunks;
};

RunningChunks StartThreeChunks(const std::string& name) {
  RunningChunks run;
  run.folder = Scratch(name);
  run.capture = std::make_unique<test::ChildProcess>(
      std::vector<std::string>{test::CaptureTool(), "--video", (run.folder / "demo.mp4").string(), "--size", "64x64",
                               "--until", "60", "--jobs", "3"},
      test::ChildProcess::Options{LUMIVANE_BINARY_DIR, {}});
  EXPECT_TRUE(run.capture->WaitForLines({"recording ", "frame "}, std::chrono::seconds(120))) << run.capture->err();
  run.chunks = Children(run.capture->pid());
  EXPECT_EQ(run.chunks.size(), 3u);
  return run;
}

// A chunk that dies fails the whole recording with its message; the other chunks end and no part
// or partial video is left.
TEST(ChunkedRecordingTest, FailedChunkFailsTheRecordingAndLeavesNothing) {
  RunningChunks run = StartThreeChunks("failed");
  ASSERT_EQ(run.chunks.size(), 3u);
  kill(run.chunks[1], SIGKILL);
  EXPECT_EQ(run.capture->WaitForExit(std::chrono::seconds(60)), 1);
  const std::string& err = run.capture->err();
  EXPECT_NE(err.find("lumivane-capture: chunk "), std::string::npos) << err;
  EXPECT_NE(err.find(") failed with exit status 137 (Killed)"), std::string::npos) << err;
  for (pid_t chunk : run.chunks) EXPECT_FALSE(Running(chunk)) << chunk;
  ExpectOnly(run.folder, {});
}

// Ctrl-C or a kill ends the chunks and removes their parts.
TEST(ChunkedRecordingTest, StopSignalEndsTheChunksAndRemovesTheParts) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    RunningChunks run = StartThreeChunks("stopped");
    ASSERT_EQ(run.chunks.size(), 3u);
    kill(run.capture->pid(), signal);
    EXPECT_EQ(run.capture->WaitForExit(std::chrono::seconds(60)), 128 + signal);
    EXPECT_NE(run.capture->err().find("stopped by"), std::string::npos) << run.capture->err();
    for (pid_t chunk : run.chunks) EXPECT_FALSE(Running(chunk)) << chunk;
    ExpectOnly(run.folder, {});
  }
}

// What cannot be recorded in chunks is refused before anything starts.
TEST(ChunkedRecordingTest, MisusedChunkOptionsAreRefused) {
  const fs::path folder = Scratch("misused");
  const std::string video = (folder / "demo.mp4").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--jobs", "3", "--until", "20"}, "--jobs needs --video FILE"},
      {{"--jobs", "3", "--video", video, "--at", "5"}, "--jobs goes without --at"},
      {{"--jobs", "0", "--video", video}, "bad number of jobs \"0\""},
      {{"--chunk", "4/3", "--video", video}, "bad chunk \"4\""},
      {{"--chunk", "2", "--video", video}, "bad --chunk \"2\" (K/N"},
      {{"--chunk", "1/3", "--video", video, "--wav", (folder / "demo.wav").string()}, "--chunk goes without --wav"},
      {{"--chunk", "1/3", "--jobs", "2", "--video", video}, "--chunk goes without --jobs"},
      {{"--chunk", "1/50", "--video", video, "--fps", "30", "--until", "1"}, "the recording has only 30 frames"},
      {{"--join", "a.mkv", "b.mkv"}, "--join needs --video FILE"},
      {{"--join", "a.mkv", "--video", video, "--fps", "30"}, "--join goes with --video and --wav only, not --fps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    const test::ToolRun run = test::RunCapture(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  ExpectOnly(folder, {});
}

}  // namespace
}  // namespace lumivane
