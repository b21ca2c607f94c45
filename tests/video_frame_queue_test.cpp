// Frames decoded ahead on their own thread come out as a decoder alone delivers them, whatever
// order they are asked for in.
#include "core/VideoFrameQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/VideoDecoder.h"

namespace lumivane {
namespace {

const std::string kVideoData = std::string(LUMIVANE_TEST_DATA) + "/video/";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct OrderCase {
  const char* name;
  std::string file;
  int lastAhead;
  std::vector<int> frames;
};

void PrintTo(const OrderCase& order, std::ostream* out) { *out << order.name; }

std::vector<int> Stepping(int first, int last, int step) {
  std::vector<int> frames;
  for (int frame = first; frame <= last; frame += step) frames.push_back(frame);
  return frames;
}

class VideoFrameQueueOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VideoFrameQueueOrderTest, EveryFrameEqualsTheDecodersOwn) {
  const OrderCase& order = GetParam();
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(order.file, kWidth, kHeight);
  std::unique_ptr<VideoDecoder> reference = VideoDecoder::Open(order.file, kWidth, kHeight);
  ASSERT_NE(decoder, nullptr);
  ASSERT_NE(reference, nullptr);
  VideoFrameQueue queue(std::move(decoder), kWidth, kHeight, order.lastAhead);
  std::vector<uint8_t> shown(static_cast<size_t>(kWidth) * kHeight * 3);
  std::vector<uint8_t> expected(shown.size());
  for (int frame : order.frames) {
    const VideoFrameQueue::Taken taken = queue.Take(frame, shown);
    ASSERT_TRUE(taken.delivered) << frame;
    EXPECT_EQ(taken.problem, "") << frame;
    ASSERT_TRUE(reference->ReadFrame(frame, expected.data())) << frame;
    ASSERT_EQ(shown, expected) << "frame " << frame;
  }
}

// The demo's own video (its content directory seen from build/) and a numbered test video.
INSTANTIATE_TEST_SUITE_P(
    Orders, VideoFrameQueueOrderTest,
    ::testing::Values(OrderCase{"DemoVideoInOrder", "../video/Komp 1_1.avi", 1000, Stepping(0, 40, 1)},
                      OrderCase{"DemoVideoSixAFrame", "../video/Komp 1_1.avi", 1000, Stepping(0, 60, 6)},
                      // Steps that change: guesses missed either way, frames the decoder still keeps.
                      OrderCase{"DemoVideoChangingSteps", "../video/Komp 1_1.avi", 1000,
                                {0, 6, 12, 13, 14, 20, 19, 17, 25, 31, 30, 40, 48, 47, 55}},
                      OrderCase{"NumberedRepeatsAndJumps", kVideoData + "numbered_100.avi", 90,
                                {0, 0, 1, 2, 2, 3, 20, 21, 9, 10, 90, 91, 95, 0, 1, 99, 98, 4}},
                      OrderCase{"NumberedTwoLoops", kVideoData + "numbered_100.avi", 90,
                                [] {
                                  std::vector<int> frames = Stepping(0, 90, 3);
                                  const std::vector<int> again = Stepping(1, 91, 5);
                                  frames.insert(frames.end(), again.begin(), again.end());
                                  return frames;
                                }()}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The thread sleeps once it is kFramesAhead frames ahead; a jump past all of them must wake it.
TEST(VideoFrameQueueTest, AJumpPastAFullQueueIsDelivered) {
  const std::string file = kVideoData + "numbered_100.avi";
  VideoFrameQueue queue(VideoDecoder::Open(file, kWidth, kHeight), kWidth, kHeight, 90);
  std::unique_ptr<VideoDecoder> reference = VideoDecoder::Open(file, kWidth, kHeight);
  std::vector<uint8_t> shown(static_cast<size_t>(kWidth) * kHeight * 3);
  std::vector<uint8_t> expected(shown.size());
  for (int frame : {0, 20, 40}) {
    ASSERT_TRUE(queue.Take(frame, shown).delivered) << frame;
    ASSERT_TRUE(reference->ReadFrame(frame, expected.data()));
    EXPECT_EQ(shown, expected) << "frame " << frame;
    // Time for the thread to fill its queue and go to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// The texels handed out beside a frame are that frame, red first, opaque: what the video's
// texture stores.
TEST(VideoFrameQueueTest, TexelsAreTheFrameInRgba) {
  const std::string file = kVideoData + "numbered_100.avi";
  VideoFrameQueue queue(VideoDecoder::Open(file, kWidth, kHeight), kWidth, kHeight, 90);
  std::vector<uint8_t> shown(static_cast<size_t>(kWidth) * kHeight * 3), texels;
  for (int frame : {0, 1, 7, 95, 2}) {
    ASSERT_TRUE(queue.Take(frame, shown, &texels).delivered) << frame;
    ASSERT_EQ(texels.size(), shown.size() / 3 * 4) << frame;
    std::vector<uint8_t> expected(texels.size());
    for (size_t pixel = 0; pixel < shown.size() / 3; ++pixel)
      for (int channel = 0; channel < 4; ++channel)
        expected[pixel * 4 + channel] = channel == 3 ? 255 : shown[pixel * 3 + 2 - channel];
    EXPECT_EQ(texels, expected) << "frame " << frame;
  }
}

// Frames 0 to 36 of the cut-off file survive: asking for any later one fails each time it is
// asked, with the decoder's own words, and leaves the picture as it was.
TEST(VideoFrameQueueTest, AStreamCutShortFailsWhereTheDecoderFails) {
  const std::string file = kVideoData + "numbered_truncated.avi";
  VideoFrameQueue queue(VideoDecoder::Open(file, kWidth, kHeight), kWidth, kHeight, 90);
  std::unique_ptr<VideoDecoder> reference = VideoDecoder::Open(file, kWidth, kHeight);
  std::vector<uint8_t> shown(static_cast<size_t>(kWidth) * kHeight * 3);
  std::vector<uint8_t> expected(shown.size());
  for (int frame : {30, 36, 37, 37, 40, 5}) {
    const bool delivered = reference->ReadFrame(frame, expected.data());
    const std::vector<uint8_t> before = shown;
    const VideoFrameQueue::Taken taken = queue.Take(frame, shown);
    EXPECT_EQ(taken.delivered, delivered) << frame;
    EXPECT_EQ(taken.problem, reference->Problem()) << frame;
    EXPECT_EQ(shown, delivered ? expected : before) << "frame " << frame;
  }
}

}  // namespace
}  // namespace lumivane
