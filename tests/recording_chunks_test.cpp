// How a recording's span is cut into chunks: contiguous and complete, each about as costly to
// record as the next across the demo's segments, and equal cuts within one segment, as a job
// runner's `--chunk K/N` and the side-by-side recording both take them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/timeline/DemoSegments.h"
#include "capture/RecordingFrames.h"

namespace lumivane {
namespace {

int64_t Cost(const FrameSpan& span, int rate) {
  int64_t cost = 0;
  for (int frame = span.first; frame < span.end; ++frame) cost += SegmentAt(FrameTime(frame, rate)).recordedFrameCost;
  return cost;
}

void ExpectContiguousAndComplete(const std::vector<FrameSpan>& chunks, const FrameSpan& whole) {
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().first, whole.first);
  EXPECT_EQ(chunks.back().end, whole.end);
  for (size_t k = 0; k < chunks.size(); ++k) {
    EXPECT_GT(chunks[k].Count(), 0) << "chunk " << k;
    if (k > 0) EXPECT_EQ(chunks[k].first, chunks[k - 1].end) << "chunk " << k;
  }
}

TEST(RecordingChunksTest, WithinOneSegmentTheCutsAreEqual) {
  struct Case {
    FrameSpan whole;
    int count, rate;
    std::vector<FrameSpan> expected;
  };
  const Case cases[] = {
      {{0, 45}, 3, 30, {{0, 15}, {15, 30}, {30, 45}}},
      {{0, 10}, 3, 60, {{0, 3}, {3, 6}, {6, 10}}},  // the first ones a frame shorter
      {{7800, 8400}, 2, 60, {{7800, 8100}, {8100, 8400}}},
      {{100, 101}, 1, 60, {{100, 101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.whole.first << "-" << c.whole.end << " in " << c.count);
    EXPECT_EQ(ChunksOf(c.whole, c.count, c.rate), c.expected);
  }
}

TEST(RecordingChunksTest, AcrossTheDemoEachChunkCostsAboutTheSame) {
  const int rate = 60;
  const FrameSpan whole = FramesBetween(0, 140, rate);
  int dearestFrame = 0;
  for (const DemoSegment& segment : DemoSegments()) dearestFrame = std::max(dearestFrame, segment.recordedFrameCost);
  for (int count : {2, 7, 14, 21}) {
    SCOPED_TRACE(testing::Message() << count << " chunks");
    const std::vector<FrameSpan> chunks = ChunksOf(whole, count, rate);
    ExpectContiguousAndComplete(chunks, whole);
    const int64_t share = Cost(whole, rate) / count;
    for (const FrameSpan& chunk : chunks) EXPECT_NEAR(Cost(chunk, rate), share, 2 * dearestFrame);
  }
  // Scene 1's frames cost the least: its chunk holds more of them than the smoke's.
  const std::vector<FrameSpan> chunks = ChunksOf(whole, 14, rate);
  EXPECT_GT(chunks.front().Count(), 2 * chunks.back().Count());
}

// More chunks than a cost-balanced cut can fill: every chunk still gets frames.
TEST(RecordingChunksTest, ChunksOfSingleFramesAcrossASegmentBorder) {
  const int rate = 60;
  const FrameSpan whole = FramesBetween(24.95, 25.05, rate);  // cheap frames, then dearer ones
  const std::vector<FrameSpan> chunks = ChunksOf(whole, whole.Count(), rate);
  ExpectContiguousAndComplete(chunks, whole);
  for (const FrameSpan& chunk : chunks) EXPECT_EQ(chunk.Count(), 1);
}

}  // namespace
}  // namespace lumivane
