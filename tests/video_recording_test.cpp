// lumivane-capture --video/--wav as a user runs it: short recordings around the "start" cue
// (T = 0.1 s) at a small size, read back through FFmpeg's decoders.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stb_image.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sound/DecodedSound.h"
#include "support/ChildProcess.h"
#include "support/RecordedMedia.h"
#include "support/ToolRun.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

constexpr int kSampleRate = 48000;
constexpr double kCueTime = 0.1;   // "start" on the timeline
constexpr int kAudioBlock = 1024;  // samples in one AAC frame
constexpr int kSide = 200;         // the recordings' picture size
const double kPictureTimes[] = {0.5, 1.5};

fs::path Scratch(const std::string& name) {
  const fs::path folder = fs::path(LUMIVANE_BINARY_DIR) / "video_recording_test" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::vector<float> ReadWave(const fs::path& path, int& sampleRate, int& channels) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  sampleRate = info.samplerate;
  channels = info.channels;
  return samples;
}

std::vector<float> Channel(const std::vector<float>& interleaved, int channels, int channel) {
  std::vector<float> one;
  for (size_t i = static_cast<size_t>(channel); i < interleaved.size(); i += static_cast<size_t>(channels))
    one.push_back(interleaved[i]);
  return one;
}

// The cue's sound file at the track's rate (linear interpolation), first channel.
std::vector<float> CueAtTrackRate(const std::string& file) {
  DecodedSound sound;
  std::string error;
  if (!DecodeSoundFile(std::string(LUMIVANE_SOURCE_DIR) + "/sound/" + file, sound, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  const size_t frames = sound.samples.size() / static_cast<size_t>(sound.channels);
  const double step = static_cast<double>(sound.sampleRate) / kSampleRate;
  std::vector<float> cue;
  for (double at = 0; at + 1 < frames; at += step) {
    const size_t i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    const double a = sound.samples[i * sound.channels], b = sound.samples[(i + 1) * sound.channels];
    cue.push_back(static_cast<float>((a + (b - a) * f) / 32768.0));
  }
  return cue;
}

// The track sample where the cue's first 0.3 s match best (normalised cross-correlation), searched
// from `first` to `last`.
int64_t CueOnset(const std::vector<float>& track, const std::vector<float>& cue, int64_t first, int64_t last) {
  const size_t length = std::min<size_t>(cue.size(), kSampleRate * 3 / 10);
  int64_t best = -1;
  double bestScore = -1;
  for (int64_t lag = std::max<int64_t>(first, 0); lag <= last && lag + length <= track.size(); ++lag) {
    double product = 0, energy = 1e-12;
    for (size_t n = 0; n < length; ++n) {
      product += static_cast<double>(track[lag + n]) * cue[n];
      energy += static_cast<double>(track[lag + n]) * track[lag + n];
    }
    const double score = product / std::sqrt(energy);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

// swscale's vector code may write a little past the end of a picture.
constexpr size_t kScalerSlack = 64;

std::vector<uint8_t> Convert(const uint8_t* pixels, int width, int height, AVPixelFormat from, int targetSide,
                             AVPixelFormat to, int flags) {
  SwsContext* scaler =
      sws_getContext(width, height, from, targetSide, targetSide, to, flags, nullptr, nullptr, nullptr);
  std::vector<uint8_t> target(static_cast<size_t>(av_image_get_buffer_size(to, targetSide, targetSide, 1)) +
                              kScalerSlack);
  uint8_t* sourcePlanes[4] = {};
  int sourceStrides[4] = {};
  av_image_fill_arrays(sourcePlanes, sourceStrides, pixels, from, width, height, 1);
  uint8_t* targetPlanes[4] = {};
  int targetStrides[4] = {};
  av_image_fill_arrays(targetPlanes, targetStrides, target.data(), to, targetSide, targetSide, 1);
  sws_scale(scaler, sourcePlanes, sourceStrides, 0, height, targetPlanes, targetStrides);
  sws_freeContext(scaler);
  target.resize(target.size() - kScalerSlack);
  return target;
}

// A PNG of the capture tool made into a recording's picture without the encoder: scaled into
// yuv420p like the recorder does, and back to RGB like the decoded frames.
std::vector<uint8_t> AsRecordedPicture(const fs::path& path) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  const std::vector<uint8_t> yuv =
      Convert(pixels, width, height, AV_PIX_FMT_RGB24, kSide, AV_PIX_FMT_YUV420P, SWS_BICUBIC);
  stbi_image_free(pixels);
  return Convert(yuv.data(), kSide, kSide, AV_PIX_FMT_YUV420P, kSide, AV_PIX_FMT_RGB24, SWS_POINT);
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

std::string PictureName(double time) {
  char name[32];
  std::snprintf(name, sizeof name, "capture-%06.2f.png", time);
  return name;
}

struct Recordings {
  fs::path folder;
  test::ToolRun mp4, webm;
};

void ExpectFramesRateAndCodecs(const Recordings& recordings) {
  struct Expected {
    const char* file;
    const char* videoCodec;
    const char* audioCodec;
    int rate;
    size_t frames;
  };
  const Expected cases[] = {{"thirty.mp4", "h264", "aac", 30, 60}, {"later.webm", "vp9", "opus", 24, 36}};
  for (const Expected& expected : cases) {
    SCOPED_TRACE(expected.file);
    const test::RecordedMedia media = test::ReadRecordedMedia((recordings.folder / expected.file).string());
    EXPECT_EQ(media.videoCodec, expected.videoCodec);
    EXPECT_EQ(media.pixelFormat, "yuv420p");
    EXPECT_EQ(media.width, kSide);
    EXPECT_EQ(media.height, kSide);
    EXPECT_EQ(media.rateNumerator, expected.rate);
    EXPECT_EQ(media.rateDenominator, 1);
    EXPECT_EQ(media.pictures.size(), expected.frames);
    EXPECT_EQ(media.audioCodec, expected.audioCodec);
    EXPECT_EQ(media.sampleRate, kSampleRate);
    EXPECT_EQ(media.channels, 2);
    const double seconds = static_cast<double>(expected.frames) / expected.rate;
    EXPECT_NEAR(media.samples.size() / 2.0, seconds * kSampleRate, kAudioBlock);
    EXPECT_FALSE(fs::exists(recordings.folder / (std::string(expected.file) + ".part")));
  }
}

// Each picture of the capture tool is closest to the video frame of its own time.
void ExpectFramesMatchThePicturesOfTheSameTimes(const Recordings& recordings) {
  const test::RecordedMedia media = test::ReadRecordedMedia((recordings.folder / "thirty.mp4").string());
  ASSERT_EQ(media.pictures.size(), 60u);
  for (double time : kPictureTimes) {
    const std::vector<uint8_t> picture = AsRecordedPicture(recordings.folder / PictureName(time));
    std::vector<double> differences;
    for (const std::vector<uint8_t>& frame : media.pictures) differences.push_back(MeanDifference(frame, picture));
    const size_t closest =
        static_cast<size_t>(std::min_element(differences.begin(), differences.end()) - differences.begin());
    EXPECT_EQ(closest, static_cast<size_t>(std::lround(time * 30))) << "T = " << time;
    EXPECT_LT(differences[closest], 2.0) << "T = " << time;
  }
}

// The cue starts at round(0.1 s x 48000): exactly in the mixed track, within one AAC block in the
// encoded one.
void ExpectCueAtItsScriptedSample(const Recordings& recordings) {
  const std::vector<float> cue = CueAtTrackRate("start.ogg");
  const int64_t scripted = std::llround(kCueTime * kSampleRate);
  int rate = 0, channels = 0;
  const std::vector<float> wave = ReadWave(recordings.folder / "thirty.wav", rate, channels);
  ASSERT_EQ(rate, kSampleRate);
  ASSERT_EQ(channels, 2);
  EXPECT_EQ(wave.size(), 2u * 2 * kSampleRate);
  EXPECT_NEAR(CueOnset(Channel(wave, 2, 0), cue, 0, kSampleRate / 2), scripted, 1);

  const test::RecordedMedia media = test::ReadRecordedMedia((recordings.folder / "thirty.mp4").string());
  EXPECT_NEAR(CueOnset(media.Channel(0), cue, 0, kSampleRate / 2), scripted, kAudioBlock);
}

// The sound does not depend on the frame rate or on where the recording starts: the later one at
// 24 frames a second is the same samples as the earlier one at 30 from 0.5 s on.
void ExpectTheSameSoundAtAnotherRateAndStart(const Recordings& recordings) {
  int rate = 0, channels = 0;
  const std::vector<float> whole = ReadWave(recordings.folder / "thirty.wav", rate, channels);
  const std::vector<float> later = ReadWave(recordings.folder / "later.wav", rate, channels);
  const size_t offset = 2 * kSampleRate / 2;  // 0.5 s of stereo samples
  ASSERT_EQ(later.size() + offset, whole.size());
  size_t differing = 0;
  for (size_t i = 0; i < later.size(); ++i) differing += later[i] != whole[i + offset];
  EXPECT_EQ(differing, 0u);
  float peak = 0;
  for (float sample : later) peak = std::max(peak, std::fabs(sample));
  EXPECT_GT(peak, 0.05f) << "the cue started before 0.5 s plays on in the later recording";
}

// Two recordings of the same stretch serve every check: 0 to 2 s at 30 frames a second into MP4
// with pictures beside it, and 0.5 to 2 s at 24 frames a second into WebM.
TEST(VideoRecordingTest, TwoRecordingsAroundTheStartCue) {
  Recordings recordings;
  recordings.folder = Scratch("recordings");
  const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
  const fs::path& folder = recordings.folder;
  recordings.mp4 =
      test::RunCapture({"--video", (folder / "thirty.mp4").string(), "--wav", (folder / "thirty.wav").string(), "--fps", "30",
               "--size", size, "--quality", "12", "--until", "2", "--at", "0.5,1.5", "--out", folder.string()});
  recordings.webm = test::RunCapture({"--video", (folder / "later.webm").string(), "--wav", (folder / "later.wav").string(),
                             "--fps", "24", "--size", size, "--from", "0.5", "--until", "2"});
  ASSERT_EQ(recordings.mp4.exitCode, 0) << recordings.mp4.err;
  ASSERT_EQ(recordings.webm.exitCode, 0) << recordings.webm.err;
  EXPECT_NE(recordings.mp4.out.find("recording " + (folder / "thirty.mp4").string() +
                                    ": 200x200, 30 frames/s, libx264 with aac sound"),
            std::string::npos);

  ExpectFramesRateAndCodecs(recordings);
  ExpectFramesMatchThePicturesOfTheSameTimes(recordings);
  ExpectCueAtItsScriptedSample(recordings);
  ExpectTheSameSoundAtAnotherRateAndStart(recordings);
}

// What a user can get wrong stops the run before the demo starts, names the file and leaves
// nothing under its name.
TEST(VideoRecordingErrorsTest, ClearErrorsAndNoFileLeft) {
  const fs::path folder = Scratch("errors");
  struct Case {
    std::string option, file, message;
  };
  const Case cases[] = {
      {"--video", "/nonexistent-lumivane-folder/demo.mp4", "cannot be written"},
      {"--wav", "/nonexistent-lumivane-folder/demo.wav", "cannot be written"},
      {"--video", (folder / "demo.xyz").string(), "unknown video file extension \".xyz\""},
      {"--video", (folder / "demo.mp3").string(), "holds no video"},
      {"--video", (folder / "demo.vc1").string(), "FFmpeg has no encoder for vc1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.file);
    const test::ToolRun run = test::RunCapture({c.option, c.file, "--until", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lumivane-capture: " + c.file + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Load Effents"), std::string::npos) << "the demo started";
    EXPECT_FALSE(fs::exists(c.file));
    EXPECT_FALSE(fs::exists(c.file + ".part"));
  }
}

// While the recording in one process runs the file is only under its temporary name; a killed
// run leaves nothing under the final one.
TEST(VideoRecordingErrorsTest, KilledRunLeavesNothingUnderTheFinalName) {
  const fs::path file = Scratch("killed") / "demo.mp4";
  {
    test::ChildProcess capture(
        {test::CaptureTool(), "--video", file.string(), "--size", "64x64", "--until", "30", "--jobs", "1"},
        {LUMIVANE_BINARY_DIR, {}});
    ASSERT_TRUE(capture.WaitForLines({"recording " + file.string()}, std::chrono::seconds(120))) << capture.err();
    EXPECT_TRUE(fs::exists(file.string() + ".part"));
  }  // killed here
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace lumivane
