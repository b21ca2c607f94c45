#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/timeline/DemoFlags.h"
#include "app/timeline/EventManagerEvent.h"
#include "app/timeline/EventTimeline.h"
#include "app/timeline/SoundEvent.h"
#include "sound/SoundManager.h"
#include "support/OpenAlTestOutput.h"
#include "support/RaisedDemoFlags.h"

namespace lumivane {
namespace {

// A flag event fires once in the whole run; a sound event starts its sound every time the
// timeline reaches it again, here because the time offset moves back.
TEST(TimelineSoundTest, MovingTheOffsetBackRepeatsSoundsButNotFlags) {
  const std::string recordingPath = test::RecordOpenAlOutput();
  EventTimeline timeline;
  SoundEvent sound(0.1f, "start");
  EventManagerEvent flag(0.1f, static_cast<int>(DemoFlag::MotionBlur));
  timeline.events = {&sound, &flag};
  timeline.lastTime = 0.0f;
  double firingsApart = 0.0;  // seconds between the two firings of the sound
  {
    SoundManager manager(std::string(LUMIVANE_TEST_DATA) + "/sound/clean/");
    testing::internal::CaptureStdout();
    manager.Init();
    manager.ResolveEvents({&sound});
    testing::internal::GetCapturedStdout();
    ASSERT_NE(sound.Handle(), nullptr);

    const auto ready = std::chrono::steady_clock::now();
    std::vector<std::vector<DemoFlag>> raisedPerFrame;
    std::vector<std::chrono::steady_clock::time_point> updatedAt;
    for (int frame = 1; frame <= 10; ++frame) {
      std::this_thread::sleep_until(ready + std::chrono::milliseconds(100 * frame));
      if (frame == 5) timeline.timeOffset = 0.35f;  // both events are due again, at 0.45 s
      ClearDemoFlags();
      timeline.Update(0.1f * frame);
      updatedAt.push_back(std::chrono::steady_clock::now());
      raisedPerFrame.push_back(test::RaisedDemoFlags());
    }
    // The sound starts in frames 1 and 5: 0.4 s apart, unless a loaded machine wakes a frame late.
    firingsApart = std::chrono::duration<double>(updatedAt[4] - updatedAt[0]).count();
    std::this_thread::sleep_until(ready + std::chrono::milliseconds(1300));
    for (int frame = 0; frame < 10; ++frame) {
      const bool firstFire = frame == 0;
      EXPECT_EQ(raisedPerFrame[frame].size(), firstFire ? 1u : 0u) << "frame " << frame + 1;
    }
  }
  const std::vector<double> onsets = test::ReadRecording(recordingPath).Onsets(0.02f, 0.05);
  ASSERT_EQ(onsets.size(), 2u);
  EXPECT_NEAR(onsets[1] - onsets[0], firingsApart, 0.06);
}

}  // namespace
}  // namespace lumivane
