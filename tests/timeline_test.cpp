#include "app/timeline/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/EffectActions.h"
#include "app/timeline/DemoFlags.h"
#include "app/timeline/EventManagerEvent.h"
#include "app/timeline/EventTimeline.h"
#include "app/frame/PostEffects.h"
#include "app/timeline/SoundEvent.h"
#include "support/OpenAlTestOutput.h"
#include "support/RaisedDemoFlags.h"

namespace lumivane {
namespace {

// The demo's own timeline, fresh for every test; its sound plays nowhere.
class DemoTimelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ConfigureOpenAl("drivers=null\n"); }

  void SetUp() override {
    testing::internal::CaptureStdout();
    LoadEvents();
    loadLines = testing::internal::GetCapturedStdout();
    StartTimeline();
  }

  std::string loadLines;
};

TEST_F(DemoTimelineTest, LoadEventsWritesItsStepsAroundTheSoundManager) {
  const std::string opening = "Load Effents\nSET SOUNDS\nSET Effents\nSET SoundManager\n0\n";
  EXPECT_EQ(loadLines.substr(0, opening.size()), opening);
  EXPECT_NE(loadLines.find("\nstart\n"), std::string::npos);
  EXPECT_NE(loadLines.find("\ngroup3d: kaz\n"), std::string::npos);
  EXPECT_NE(loadLines.find("\nperfect\n1++++\n"), std::string::npos);
  const std::string closing = "ADD Effents\n";
  EXPECT_EQ(loadLines.substr(loadLines.size() - closing.size()), closing);
}

TEST_F(DemoTimelineTest, HoldsTheSoundTableThenTheFlagTable) {
  struct SoundRow {
    float time;
    const char* name;
  };
  const SoundRow sounds[] = {{0.1f, "start"},      {70.0f, "bg_robot"},  {74.75f, "drop"},
                             {75.05f, "Brake"},     {75.75f, "zittern"},  {78.0f, "neck1"},
                             {89.0f, "Menuet L"},   {81.0f, "neck1"},     {85.0f, "throwaway"},
                             {95.0f, "move"},       {97.0f, "move"},      {123.0f, "explosion_end"}};
  struct FlagRow {
    float time;
    int type;
  };
  const FlagRow flags[] = {{0.1f, 6}, {25.0f, 3}, {40.0f, 6},  {70.0f, 4}, {80.0f, 6},
                           {89.0f, 1}, {124.0f, 2}, {124.0f, 6}, {125.0f, 5}};

  const std::vector<Event*>& events = DemoTimeline()->events;
  ASSERT_EQ(events.size(), 21u);
  for (size_t i = 0; i < 12; ++i) {
    const auto* sound = dynamic_cast<const SoundEvent*>(events[i]);
    ASSERT_NE(sound, nullptr) << i;
    EXPECT_EQ(sound->time, sounds[i].time) << i;
    EXPECT_EQ(sound->Name(), sounds[i].name) << i;
    EXPECT_FALSE(sound->fired);
  }
  for (size_t i = 0; i < 9; ++i) {
    const auto* flag = dynamic_cast<const EventManagerEvent*>(events[12 + i]);
    ASSERT_NE(flag, nullptr) << i;
    EXPECT_EQ(flag->time, flags[i].time) << i;
    EXPECT_EQ(flag->FlagType, flags[i].type) << i;
    EXPECT_FALSE(flag->fired);
  }
  EXPECT_EQ(DemoTimeline()->timeOffset, 0.0f);
  EXPECT_EQ(DemoTimeline()->lastTime, 0.0f);
}

TEST_F(DemoTimelineTest, FirstEventsFireInTheFrameThatReachesThem) {
  UpdateTimeline(0.05f);
  EXPECT_TRUE(test::RaisedDemoFlags().empty());
  UpdateTimeline(0.15f);
  EXPECT_EQ(test::RaisedDemoFlags(), std::vector<DemoFlag>{DemoFlag::NoEffect});
  EXPECT_TRUE(DemoTimeline()->events[12]->fired);
  UpdateTimeline(0.2f);
  EXPECT_TRUE(test::RaisedDemoFlags().empty()) << "flags live for one frame";
}

TEST_F(DemoTimelineTest, OneLongFrameFiresEveryEventItJumpsOver) {
  UpdateTimeline(123.5f);
  UpdateTimeline(126.0f);
  EXPECT_EQ(test::RaisedDemoFlags(), (std::vector<DemoFlag>{DemoFlag::SecondParticle, DemoFlag::Fluid, DemoFlag::NoEffect}));
  for (const Event* event : DemoTimeline()->events) {
    if (const auto* flag = dynamic_cast<const EventManagerEvent*>(event)) {
      EXPECT_TRUE(flag->fired);
    }
  }
}

TEST_F(DemoTimelineTest, AnEventExactlyAtTheFrameTimeFires) {
  UpdateTimeline(24.9f);
  UpdateTimeline(25.0f);
  EXPECT_EQ(test::RaisedDemoFlags(), std::vector<DemoFlag>{DemoFlag::DepthOfField});
}

// Whatever order the flags were raised in, depth of field comes before motion blur and the
// no-effect switch comes last; the timeline only asks, and asks nothing without a flag.
TEST(AskForFlaggedEffectsTest, AsksForTheRaisedFlagsEffectsInTheirFixedOrder) {
  TakeAskedEffectActions();
  ClearDemoFlags();
  for (DemoFlag flag : {DemoFlag::NoEffect, DemoFlag::Fluid, DemoFlag::SecondParticle, DemoFlag::MotionBlur,
                        DemoFlag::DepthOfField, DemoFlag::FirstParticle}) {
    RaiseDemoFlag(static_cast<int>(flag));
  }
  const PostEffectState before = PostEffects();
  AskForFlaggedEffects();
  EXPECT_EQ(TakeAskedEffectActions(),
            (std::vector<EffectAction>{EffectAction::kDepthOfField, EffectAction::kMotionBlur,
                                       EffectAction::kStartStopParticles, EffectAction::kStartStopParticles,
                                       EffectAction::kToggleFluid, EffectAction::kNoEffect}));
  EXPECT_EQ(PostEffects().postEffectMode, before.postEffectMode) << "asking switches nothing";
  EXPECT_EQ(PostEffects().fluidRunning, before.fluidRunning);

  ClearDemoFlags();
  AskForFlaggedEffects();
  EXPECT_TRUE(TakeAskedEffectActions().empty());
}

// Records the order in which the timeline fires its events.
class RecordingEvent : public Event {
 public:
  RecordingEvent(float time, int label, std::vector<int>& log) : Event(time), label_(label), log_(log) {}
  void Fire() override { log_.push_back(label_); }

 private:
  int label_;
  std::vector<int>& log_;
};

TEST(EventTimelineTest, FiresTheEventsOfOneFrameFromTheLastToTheFirst) {
  std::vector<int> log;
  RecordingEvent first(1.0f, 1, log), second(2.0f, 2, log), third(3.0f, 3, log), later(9.0f, 4, log);
  EventTimeline timeline;
  timeline.events = {&first, &second, &third, &later};
  timeline.lastTime = 0.0f;
  timeline.Update(5.0f);
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(timeline.lastTime, 5.0f);
}

TEST(EventTimelineTest, AnEventAtZeroNeverFiresOnceStarted) {
  std::vector<int> log;
  RecordingEvent atZero(0.0f, 1, log);
  EventTimeline timeline;
  timeline.events = {&atZero};
  EXPECT_EQ(timeline.lastTime, -1.0f);
  timeline.lastTime = 0.0f;
  timeline.Update(0.0f);
  timeline.Update(1.0f);
  EXPECT_TRUE(log.empty());
}

TEST(EventManagerEventTest, RaisesItsFlagOnceAndIgnoresUnknownTypes) {
  struct Case {
    int type;
    bool raises;
  };
  for (const Case& flagCase : {Case{0, false}, Case{1, true}, Case{3, true}, Case{6, true}, Case{7, false}}) {
    ClearDemoFlags();
    EventManagerEvent event(1.0f, flagCase.type);
    event.Fire();
    EXPECT_EQ(event.fired, flagCase.raises) << flagCase.type;
    EXPECT_EQ(test::RaisedDemoFlags().size(), flagCase.raises ? 1u : 0u) << flagCase.type;
    ClearDemoFlags();
    event.Fire();
    EXPECT_TRUE(test::RaisedDemoFlags().empty()) << "fired twice: type " << flagCase.type;
  }
}

}  // namespace
}  // namespace lumivane
