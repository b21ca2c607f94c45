#include "core/AVIVideo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/VideoDecoder.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

const std::string kVideoData = std::string(LUMIVANE_TEST_DATA) + "/video/";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Bgr {
  int b, g, r;
};

// Frame n of numbered_100.avi is one colour: red 2n, green 255 - 2n, blue 128.
Bgr NumberedColour(int frame) { return {128, 255 - 2 * frame, 2 * frame}; }

// The number of the frame a numbered picture shows, or -1 when it shows none.
int FrameNumberOf(const Bgr& pixel) {
  const int frame = pixel.r / 2;
  const Bgr expected = NumberedColour(frame);
  const bool matches = std::abs(pixel.b - expected.b) <= 1 && std::abs(pixel.g - expected.g) <= 1 &&
                       std::abs(pixel.r - expected.r) <= 1;
  return matches ? frame : -1;
}

Bgr PixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

class VideoTextureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::RequireGlContext(), nullptr); }

  // A texture's level 0 as stored by GL: rows from the bottom, BGR.
  static std::vector<uint8_t> TexturePixels(GLuint texture) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3, 0xAB);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
  }
  // The one the renderer binds.
  static std::vector<uint8_t> TexturePixels(const AVIVideo& video) { return TexturePixels(video.readName()); }

  static std::array<int, 2> TextureSize(const AVIVideo& video) {
    std::array<int, 2> size{};
    glBindTexture(GL_TEXTURE_2D, video.readName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size[1]);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
  }

  static int ShownFrame(const AVIVideo& video) {
    return FrameNumberOf(PixelAt(TexturePixels(video), kWidth / 2, kHeight / 2));
  }
};

TEST_F(VideoTextureTest, ReadsFrameCountAndFrameTimeFromTheStream) {
  AVIVideo video;
  EXPECT_TRUE(video.Open(kVideoData + "numbered_100.avi"));
  EXPECT_EQ(video.frameCount, 100);
  EXPECT_EQ(video.msPerFrame, 40);
  EXPECT_EQ(video.sourceWidth, 64);
  EXPECT_EQ(video.sourceHeight, 48);
  EXPECT_EQ(TextureSize(video), (std::array<int, 2>{kWidth, kHeight}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VideoTextureTest, PlaysFramesOneToNinetyThenStartsAgain) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_100.avi");
  std::vector<int> shown;
  for (int update = 0; update < 95; ++update) {
    video.Update(40);
    shown.push_back(ShownFrame(video));
  }
  std::vector<int> expected;
  for (int frame = 1; frame <= 90; ++frame) expected.push_back(frame);
  for (int frame = 1; frame <= 5; ++frame) expected.push_back(frame);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(video.playTime, 200u);
}

TEST_F(VideoTextureTest, SmallStepsShowEachFrameForSeveralUpdates) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_100.avi");
  std::vector<int> shown;
  for (int update = 0; update < 6; ++update) {
    video.Update(16);
    shown.push_back(ShownFrame(video));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST_F(VideoTextureTest, UpdateOfZeroKeepsTheFrame) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_100.avi");
  video.Update(40 * 7);
  ASSERT_EQ(ShownFrame(video), 7);
  video.Update(0);
  EXPECT_EQ(ShownFrame(video), 7);
  EXPECT_EQ(video.playTime, 280u);
}

TEST_F(VideoTextureTest, LongStepsJumpToTheirFrame) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_100.avi");
  video.Update(40 * 60);
  EXPECT_EQ(ShownFrame(video), 60);
  video.Update(40 * 35);  // frame 95: past the restart point, shown once, then the loop restarts
  EXPECT_EQ(ShownFrame(video), 95);
  EXPECT_EQ(video.playTime, 0u);
  video.Update(40 * 3);
  EXPECT_EQ(ShownFrame(video), 3);
  video.Update(40 * 150);  // beyond the stream: the picture stays, the loop restarts
  EXPECT_EQ(ShownFrame(video), 3);
  EXPECT_EQ(video.playTime, 0u);
  video.Update(40);
  EXPECT_EQ(ShownFrame(video), 1);
}

// Frames that are not drawn move the video's time without decoding: the next Update shows what
// it would have shown after updates all the way, across the loop's restart too.
TEST_F(VideoTextureTest, SkippedPicturesMoveTheTimeAsUpdatesDo) {
  for (int skipped : {0, 7, 89, 90, 95, 180}) {
    SCOPED_TRACE(std::to_string(skipped) + " frames skipped");
    AVIVideo played, skipping;
    played.Open(kVideoData + "numbered_100.avi");
    skipping.Open(kVideoData + "numbered_100.avi");
    for (int frame = 0; frame < skipped; ++frame) {
      played.Update(40);
      skipping.SkipPictures(40);
    }
    EXPECT_EQ(skipping.playTime, played.playTime);
    played.Update(40);
    skipping.Update(40);
    EXPECT_EQ(ShownFrame(skipping), ShownFrame(played));
    EXPECT_EQ(skipping.playTime, played.playTime);
  }
}

// A new frame goes into the other of the video's two textures: a frame still drawing from the
// one it was given keeps that picture, and an update that shows no new frame moves nothing.
TEST_F(VideoTextureTest, ANewFrameLeavesThePictureBeingReadAsItWas) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_100.avi");
  video.Update(40 * 7);
  const GLuint seven = video.readName();
  ASSERT_EQ(ShownFrame(video), 7);
  video.Update(10);
  EXPECT_EQ(video.readName(), seven);
  video.Update(30);
  ASSERT_EQ(ShownFrame(video), 8);
  EXPECT_NE(video.readName(), seven);
  EXPECT_EQ(FrameNumberOf(PixelAt(TexturePixels(seven), kWidth / 2, kHeight / 2)), 7);
}

// Frames the file does not hold cannot be shown: the last one it holds stays until the loop
// restarts.
TEST_F(VideoTextureTest, ACutOffFileHoldsItsLastFrameUntilTheLoopRestarts) {
  AVIVideo video;
  video.Open(kVideoData + "numbered_truncated.avi");
  ASSERT_EQ(video.frameCount, 100);
  std::vector<int> shown;
  for (int update = 0; update < 92; ++update) {
    video.Update(40);
    shown.push_back(ShownFrame(video));
  }
  const int lastHeld = 36;  // frames 0 to 36 survive the cut
  std::vector<int> expected;
  for (int frame = 1; frame <= 90; ++frame) expected.push_back(std::min(frame, lastHeld));
  expected.push_back(1);
  expected.push_back(2);
  EXPECT_EQ(shown, expected);
}

struct ScaledCase {
  const char* file;
  int sourceWidth, sourceHeight;
};

void PrintTo(const ScaledCase& scaled, std::ostream* out) { *out << scaled.file; }

class ScaledVideoTest : public VideoTextureTest, public ::testing::WithParamInterface<ScaledCase> {};

// The quadrant videos are red and green on top, blue and white below, Motion JPEG coded.
TEST_P(ScaledVideoTest, FillsTheWholeTextureUpright) {
  AVIVideo video;
  video.Open(kVideoData + GetParam().file);
  EXPECT_EQ(video.sourceWidth, GetParam().sourceWidth);
  EXPECT_EQ(video.sourceHeight, GetParam().sourceHeight);
  video.Update(0);
  const std::vector<uint8_t> pixels = TexturePixels(video);
  struct Probe {
    int x, y;  // GL texel coordinates: y = 0 is the bottom row
    Bgr colour;
  };
  const Probe probes[] = {
      {2, kHeight - 3, {0, 0, 255}},          {kWidth - 3, kHeight - 3, {0, 255, 255}},
      {2, 2, {255, 0, 0}},                    {kWidth - 3, 2, {255, 255, 255}},
      {kWidth / 4, kHeight * 3 / 4, {0, 0, 255}}, {kWidth * 3 / 4, kHeight / 4, {255, 255, 255}},
  };
  for (const Probe& probe : probes) {
    const Bgr pixel = PixelAt(pixels, probe.x, probe.y);
    EXPECT_NEAR(pixel.b, probe.colour.b, 12) << probe.x << "," << probe.y;
    EXPECT_NEAR(pixel.g, probe.colour.g, 12) << probe.x << "," << probe.y;
    EXPECT_NEAR(pixel.r, probe.colour.r, 12) << probe.x << "," << probe.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledVideoTest,
                         ::testing::Values(ScaledCase{"quadrants_320x240.avi", 320, 240},
                                           ScaledCase{"quadrants_1280x720.avi", 1280, 720}));

class UnplayableVideoTest : public VideoTextureTest, public ::testing::WithParamInterface<const char*> {};

// A video that cannot be played leaves a black 640 x 480 texture and lets time pass.
TEST_P(UnplayableVideoTest, LeavesABlackTexture) {
  AVIVideo video;
  EXPECT_TRUE(video.Open(kVideoData + GetParam()));
  for (int update = 0; update < 5; ++update) video.Update(40);
  EXPECT_EQ(video.playTime, 200u);
  EXPECT_EQ(TextureSize(video), (std::array<int, 2>{kWidth, kHeight}));
  const std::vector<uint8_t> pixels = TexturePixels(video);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size()));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableVideoTest,
                         ::testing::Values("no_such_video.avi", "not_a_video.avi", "no_frames.avi",
                                           "sub_millisecond.avi"));

// Peak resident memory of this process, in MiB.
long PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Whatever keeps a video from playing is said once, on one line that names the file.
TEST_F(VideoTextureTest, EveryFailureIsOneLineNamingTheFile) {
  const struct {
    const char* file;
    const char* expected;  // the start of the line after the file's path
  } cases[] = {
      {"no_such_video.avi", ": cannot open it: No such file or directory; its texture stays black"},
      {"not_a_video.avi", ": cannot open it: Invalid data found when processing input"},
      {"no_frames.avi", " holds no frames; its texture stays black"},
      {"numbered_truncated.avi", " is damaged: "},
      // Found by fuzzing: its frames claim more pixels than any picture may hold.
      {"fuzz_huge_frame.avi", ": cannot start its decoder: "},
  };
  const long peakBefore = PeakResidentMiB();
  for (const auto& c : cases) {
    const std::string path = kVideoData + c.file;
    const test::ConsoleOutput console = test::CaptureConsole([&] {
      AVIVideo video;
      video.Open(path);
      for (int update = 0; update < 300; ++update) video.Update(40);  // three loops of the video
    });
    const std::vector<std::string> lines = test::Lines(console.err);
    ASSERT_EQ(lines.size(), 1u) << c.file << ":\n" << console.err;
    EXPECT_NE(lines[0].find(path + c.expected), std::string::npos) << lines[0];
  }
  EXPECT_LT(PeakResidentMiB() - peakBefore, 100) << "a damaged video had its claimed frame size allocated";
}

TEST_F(VideoTextureTest, FramesShorterThanAMillisecondGiveNoFrameTime) {
  AVIVideo video;
  video.Open(kVideoData + "sub_millisecond.avi");
  EXPECT_EQ(video.frameCount, 20);
  EXPECT_EQ(video.msPerFrame, 0);
}

// Each frame lasts 42949673 s: longer than an int holds in milliseconds, so the frame time
// is the longest one it can hold and the first frame stays.
TEST_F(VideoTextureTest, FramesLongerThanAnIntOfMillisecondsKeepTheLongestFrameTime) {
  AVIVideo video;
  video.Open(kVideoData + "endless_frames.avi");
  EXPECT_EQ(video.frameCount, 20);
  EXPECT_EQ(video.msPerFrame, std::numeric_limits<int>::max());
  video.Update(40);
  EXPECT_EQ(video.playTime, 40u);
}

TEST(VideoDecoderTest, DeliversAnyFrameForwardOrAfterStartingAgain) {
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(kVideoData + "numbered_100.avi", 8, 8);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->DurationMs(), 4000);
  std::vector<uint8_t> picture(8 * 8 * 3);
  for (int frame : {0, 1, 2, 50, 49, 43, 99, 0, 98}) {
    ASSERT_TRUE(decoder->ReadFrame(frame, picture.data())) << frame;
    EXPECT_EQ(FrameNumberOf({picture[0], picture[1], picture[2]}), frame);
  }
  picture.assign(picture.size(), 7);
  EXPECT_FALSE(decoder->ReadFrame(100, picture.data()));
  EXPECT_FALSE(decoder->ReadFrame(-1, picture.data()));
  EXPECT_EQ(std::count(picture.begin(), picture.end(), 7), static_cast<long>(picture.size()));
  ASSERT_TRUE(decoder->ReadFrame(99, picture.data()));
  EXPECT_EQ(FrameNumberOf({picture[0], picture[1], picture[2]}), 99);
}

}  // namespace
}  // namespace lumivane
