/*
 * Checks the frame clock against time sources that move only when told to, so each delta, total
 * and title can be worked out by hand. BeginFrame measures from the previous frame start and
 * returns all three; the first frame has nothing to measure from. Later tests switch the source or
 * restore a kept state, and neither may count the time in between.
 */
#include "app/timeline/FrameClock.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(FrameClockTest, FirstFrameHasNoDeltaAndKeepsTheTitle) {
  ManualTimeSource time(10.0);
  FrameClock clock(time);
  const FrameStart first = clock.BeginFrame();
  EXPECT_EQ(first.delta, 0.0f);
  EXPECT_EQ(first.totalTime, 0.0f);
  EXPECT_FALSE(first.title.has_value());
}

TEST(FrameClockTest, SecondDeltaSpansBothFrameStartsAndLaterOnesConsecutiveStarts) {
  ManualTimeSource time(10.0);
  FrameClock clock(time);
  clock.BeginFrame();
  time.Advance(0.25);
  // Were the second delta counted from this stamp, it would be 0.25 and not 0.5.
  clock.FinishFrame();  // stamped at 10.25, yet the second delta counts from 10.0
  time.Advance(0.25);
  const FrameStart second = clock.BeginFrame();
  EXPECT_FLOAT_EQ(second.delta, 0.5f);
  clock.FinishFrame();
  time.Advance(0.125);
  const FrameStart third = clock.BeginFrame();
  EXPECT_FLOAT_EQ(third.delta, 0.125f);
  EXPECT_FLOAT_EQ(third.totalTime, 0.625f);
  // The rate is 1 / 0.125 = 8. The title is optional, and an empty one would fail this comparison
  // too.
  EXPECT_EQ(third.title, "Lumivane8");
}

TEST(FrameClockTest, SixtyFramesPerSecondReadLumivane60) {
  ManualTimeSource time(1.0);
  FrameClock clock(time);
  clock.BeginFrame();
  clock.FinishFrame();
  for (int i = 0; i < 120; ++i) {
    time.Advance(1.0 / 60.0);
    const FrameStart frame = clock.BeginFrame();
    clock.FinishFrame();
    // Repeatedly adding 1/60 gathers rounding errors, hence the tolerance. The title can still be
    // compared exactly, because six printed digits round the rate to 60.
    EXPECT_NEAR(frame.delta, 1.0f / 60.0f, 1e-6f) << i;
    EXPECT_EQ(frame.title, "Lumivane60") << i;
  }
}

TEST(FrameClockTest, AFrameOfNoTimeShowsAnInfiniteRate) {
  ManualTimeSource time(1.0);
  FrameClock clock(time);
  clock.BeginFrame();
  clock.FinishFrame();
  time.Advance(0.5);
  clock.BeginFrame();
  // Begins again with no time passed: the delta is zero, and the rate 1 / 0 prints as inf.
  const FrameStart still = clock.BeginFrame();
  EXPECT_EQ(still.delta, 0.0f);
  EXPECT_EQ(still.title, "Lumivaneinf");
}

// A seek: the frames go on on another clock (or on the same one later) without counting the
// time in between.
TEST(FrameClockTest, OnAnotherSourceTheNextDeltaStartsWhereItTookOver) {
  ManualTimeSource fixed(1.0);
  FrameClock clock(fixed);
  clock.BeginFrame();
  clock.FinishFrame();
  fixed.Advance(0.5);
  clock.BeginFrame();
  // Its start at 5000 must not enter the delta. Only the 0.02 after the switch counts, added to
  // the 0.5 already run.
  ManualTimeSource wall(5000.0);
  clock.ContinueOn(wall);
  wall.Advance(0.02);
  const FrameStart next = clock.BeginFrame();
  EXPECT_FLOAT_EQ(next.delta, 0.02f);
  EXPECT_FLOAT_EQ(next.totalTime, 0.52f);
  EXPECT_EQ(&clock.Source(), &wall);
}

TEST(FrameClockTest, AKeptMomentGoesOnFromItsTimeWithAnOrdinaryDelta) {
  ManualTimeSource time(1.0);
  FrameClock clock(time);
  clock.BeginFrame();
  clock.FinishFrame();
  time.Advance(0.25);
  clock.BeginFrame();
  const FrameClock::State kept = clock.Kept();
  // These frames move the source on by 2.5. Without a new starting point at Restore the next delta
  // would be 2.625; instead it is 0.125, on top of the kept total of 0.25.
  for (int i = 0; i < 10; ++i) {
    time.Advance(0.25);
    clock.BeginFrame();
  }
  clock.Restore(kept);
  time.Advance(0.125);
  const FrameStart next = clock.BeginFrame();
  EXPECT_FLOAT_EQ(next.delta, 0.125f);
  EXPECT_FLOAT_EQ(next.totalTime, 0.375f);
}

// Kept before the first frame: the next frame is a first frame again.
TEST(FrameClockTest, AMomentKeptBeforeTheFirstFrameStartsAgainWithoutADelta) {
  ManualTimeSource time(1.0);
  FrameClock clock(time);
  const FrameClock::State kept = clock.Kept();
  clock.BeginFrame();
  clock.FinishFrame();
  time.Advance(3);
  clock.BeginFrame();
  clock.Restore(kept);
  time.Advance(1);
  const FrameStart first = clock.BeginFrame();
  EXPECT_EQ(first.delta, 0.0f);
  EXPECT_EQ(first.totalTime, 0.0f);
  EXPECT_FALSE(first.title.has_value());
}

TEST(FramesPerSecondTitleTest, PrintsTheRateAsAStreamPrintsADouble) {
  struct Case {
    float delta;
    const char* title;
  };
  // Six significant digits: 1 / 0.3 is cut to 3.33333, 10000 still fits, and ten million needs
  // eight digits and so turns to exponent form.
  for (const Case& title : {Case{1.0f / 60.0f, "Lumivane60"}, Case{0.5f, "Lumivane2"},
                            Case{0.3f, "Lumivane3.33333"}, Case{0.0001f, "Lumivane10000"},
                            Case{1e-7f, "Lumivane1e+07"}, Case{0.0f, "Lumivaneinf"}}) {
    EXPECT_EQ(FramesPerSecondTitle(title.delta), title.title) << title.delta;
  }
}

}  // namespace
}  // namespace lumivane
