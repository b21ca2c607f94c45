#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/timeline/SoundEvent.h"
#include "sound/SoundResult.h"
#include "support/OpenAlTestOutput.h"

namespace lumivane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kSoundData = std::string(LUMIVANE_TEST_DATA) + "/sound/";
constexpr float kLoud = 0.02f;

std::string ErrorLine(int code) {
  return "\n\r\n\r\n\rFMOD error! (" + std::to_string(code) + ") " + DescribeSoundResult(code) + "\n";
}

// The wave-file device of OpenAL Soft records what the tests play, in real time.
class SoundManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { recordingPath = test::RecordOpenAlOutput(); }

  struct Shot {
    SoundEvent* event;
    double at;  // seconds after the manager is ready
  };

  struct Action {
    double at;  // seconds after the manager is ready
    std::function<void(SoundManager&)> act;
  };

  // Starts a manager on a test project, fires each shot at its time, lets the output run until
  // `length` seconds and returns the recording.
  test::Recording Play(const std::string& project, const std::vector<Shot>& shots, double length) {
    std::vector<SoundEventBinding*> bindings;
    std::vector<Action> actions;
    for (const Shot& shot : shots) {
      bindings.push_back(shot.event);
      actions.push_back({shot.at, [event = shot.event](SoundManager&) { event->Fire(); }});
    }
    return Perform(project, bindings, actions, length);
  }

  // The same with actions on the manager itself, each at its time.
  test::Recording Perform(const std::string& project, const std::vector<SoundEventBinding*>& bindings,
                          const std::vector<Action>& actions, double length) {
    {
      const Clock::time_point opening = Clock::now();
      SoundManager manager(kSoundData + project + "/");
      testing::internal::CaptureStdout();
      manager.Init();
      manager.ResolveEvents(bindings);
      testing::internal::GetCapturedStdout();
      const Clock::time_point ready = Clock::now();
      startUpSeconds = std::chrono::duration<double>(ready - opening).count();
      firedSeconds.clear();
      for (const Action& action : actions) {
        std::this_thread::sleep_until(ready + milliseconds(static_cast<int>(action.at * 1000)));
        action.act(manager);
        firedSeconds.push_back(std::chrono::duration<double>(Clock::now() - ready).count());
      }
      std::this_thread::sleep_until(ready + milliseconds(static_cast<int>(length * 1000)));
    }
    return test::ReadRecording(recordingPath);
  }

  static std::string recordingPath;
  double startUpSeconds = 0;  // of the last Play: the recording starts within this before `ready`
  // When the last Play fired its shots, seconds after `ready`: their times, or later when a
  // loaded machine wakes the test late.
  std::vector<double> firedSeconds;
  double FiredApart() const { return firedSeconds[1] - firedSeconds[0]; }
};

std::string SoundManagerTest::recordingPath;

TEST_F(SoundManagerTest, CleanStartUpWritesItsLinesInOrder) {
  SoundManager manager(kSoundData + "clean/");
  testing::internal::CaptureStdout();
  manager.Init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n1\nstart\ngroup3d: kaz\nperfect\n1++++\n");
}

TEST_F(SoundManagerTest, EventsFiredAtKnownTimesSoundAtThoseOffsets) {
  SoundEvent start(0.1f, "start");
  SoundEvent neck(78.0f, "neck1");
  const test::Recording recording = Play("clean", {{&start, 0.3}, {&neck, 0.8}}, 1.2);

  const std::vector<double> onsets = recording.Onsets(kLoud, 0.05);
  ASSERT_EQ(onsets.size(), 2u);
  // The file starts when the device opens, while the manager starts up.
  EXPECT_GE(onsets[0], 0.3 - 0.05);
  EXPECT_LE(onsets[0], firedSeconds[0] + startUpSeconds + 0.05);
  EXPECT_NEAR(onsets[1] - onsets[0], FiredApart(), 0.05);
}

TEST_F(SoundManagerTest, StartingAPlayingEventStartsItAgain) {
  // "Menuet L" plays 0.3 s: started again after 0.1 s it ends 0.3 s after the second start and
  // is never heard twice at once.
  SoundEvent first(89.0f, "Menuet L");
  SoundEvent again(89.0f, "Menuet L");
  const test::Recording recording = Play("clean", {{&first, 0.2}, {&again, 0.3}}, 0.9);

  const std::vector<double> onsets = recording.Onsets(kLoud, 0.05);
  ASSERT_EQ(onsets.size(), 1u);
  EXPECT_NEAR(recording.LastLoud(kLoud) - onsets[0], FiredApart() + 0.3, 0.05);
  EXPECT_LT(recording.Peak(), 0.5f);  // one voice peaks near 0.8 * 0.5 * 0.71
}

// "Menuet L" plays 0.3 s. Held after 0.1 s of it, it plays its last 0.2 s once resumed.
TEST_F(SoundManagerTest, PausedSoundsGoOnWhereTheyWereHeld) {
  const test::Recording recording =
      Perform("clean", {},
              {{0.1, [](SoundManager& sounds) { sounds.StartSoundAt("Menuet L", 0.0); }},
               {0.2, [](SoundManager& sounds) { sounds.PauseSounds(); }},
               {0.6, [](SoundManager& sounds) { sounds.ResumeSounds(); }}},
              1.2);
  const std::vector<double> onsets = recording.Onsets(kLoud, 0.1);
  ASSERT_EQ(onsets.size(), 2u) << "heard, held silent, heard again";
  EXPECT_NEAR(onsets[1] - onsets[0], firedSeconds[2] - firedSeconds[0], 0.05);
  const double heard = (firedSeconds[1] - firedSeconds[0]) + (recording.LastLoud(kLoud) - onsets[1]);
  EXPECT_NEAR(heard, 0.3, 0.05) << "every part of the sound once";
}

// Started 0.2 s into its 0.3 s, a sound plays its last 0.1 s; stopped, it ends at once.
TEST_F(SoundManagerTest, SoundsStartAtTheirOffsetAndStopAtOnce) {
  struct Case {
    const char* what;
    double offset;
    std::optional<double> stopAt;
    double heard;  // without a stop
  };
  const Case cases[] = {{"from its start", 0.0, std::nullopt, 0.3},
                        {"0.2 s into it", 0.2, std::nullopt, 0.1},
                        {"stopped after 0.1 s", 0.0, 0.3, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Action> actions = {{0.2, [&](SoundManager& sounds) { sounds.StartSoundAt("Menuet L", c.offset); }}};
    if (c.stopAt) actions.push_back({*c.stopAt, [](SoundManager& sounds) { sounds.StopSounds(); }});
    const test::Recording recording = Perform("clean", {}, actions, 0.9);
    const std::vector<double> onsets = recording.Onsets(kLoud, 0.05);
    ASSERT_EQ(onsets.size(), 1u);
    const double heard = c.stopAt ? firedSeconds[1] - firedSeconds[0] : c.heard;
    EXPECT_NEAR(recording.LastLoud(kLoud) - onsets[0], heard, 0.05);
  }
}

struct SilentCase {
  const char* name;
  const char* project;
};

void PrintTo(const SilentCase& silent, std::ostream* out) { *out << silent.name; }

class SilentProjectTest : public SoundManagerTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentProjectTest, StaysSilentWhenItsEventsFire) {
  SoundEvent start(0.1f, "start");
  const test::Recording recording = Play(GetParam().project, {{&start, 0.1}}, 0.5);
  ASSERT_GT(recording.magnitude.size(), 0u);
  EXPECT_LT(recording.Peak(), 1e-3f);  // the mixer's dither is all there is
}

INSTANTIATE_TEST_SUITE_P(Projects, SilentProjectTest,
                         ::testing::Values(SilentCase{"SoundOfSilence", "silent"},
                                           SilentCase{"MissingProject", "missing"},
                                           SilentCase{"UndecodableSound", "undecodable"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  const char* project;
  std::vector<std::string> eventNames;
  std::string initLines;              // standard output of Init
  std::string resolveLines;           // standard output of ResolveEvents
  std::string errorText;              // part of standard error
  std::vector<bool> resolved;         // per event name
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class SoundFailureTest : public SoundManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SoundFailureTest, PrintsItsLineAndGoesOn) {
  const FailureCase& failure = GetParam();
  SoundManager manager(kSoundData + failure.project + "/");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  manager.Init();
  const std::string initLines = testing::internal::GetCapturedStdout();

  std::vector<SoundEvent> events;
  for (const std::string& name : failure.eventNames) events.emplace_back(1.0f, name);
  std::vector<SoundEventBinding*> bindings;
  for (SoundEvent& event : events) bindings.push_back(&event);
  testing::internal::CaptureStdout();
  manager.ResolveEvents(bindings);
  const std::string resolveLines = testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(initLines, failure.initLines);
  EXPECT_EQ(resolveLines, failure.resolveLines);
  EXPECT_NE(errors.find(failure.errorText), std::string::npos) << errors;
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].Handle() != nullptr, failure.resolved[i]) << events[i].Name();
    events[i].Fire();  // an unresolved event is simply silent
  }
}

const std::string kAfterLoad = "group3d: kaz\nperfect\n1++++\n";
const std::string kBeforeLoad = "0\n1\nstart\n";

INSTANTIATE_TEST_SUITE_P(
    Failures, SoundFailureTest,
    ::testing::Values(
        FailureCase{"MissingProject", "missing", {"start"},
                    kBeforeLoad + ErrorLine(kSoundProjectNotFound) + kAfterLoad, "",
                    "Cannot open the sound project " + kSoundData + "missing/souond.fev", {false}},
        FailureCase{"ProjectIsAFolder", "project_is_folder", {"start"},
                    kBeforeLoad + ErrorLine(kSoundProjectNotFound) + kAfterLoad, "",
                    "Cannot read the sound project " + kSoundData +
                        "project_is_folder/souond.fev: Is a directory",
                    {false}},
        FailureCase{"MalformedProject", "malformed", {"start"},
                    kBeforeLoad + ErrorLine(kSoundProjectMalformed) + kAfterLoad, "",
                    kSoundData + "malformed/souond.fev:3: unknown keyword \"evnt\"", {false}},
        FailureCase{"MissingGroup", "no_group", {"start"},
                    kBeforeLoad + "group3d: kaz\n" + ErrorLine(kSoundGroupNotFound) + "perfect\n1++++\n", "",
                    "", {false}},
        FailureCase{"UndecodableSound", "undecodable", {"start", "neck1"},
                    kBeforeLoad + ErrorLine(kSoundFileUndecodable) + kAfterLoad,
                    ErrorLine(kSoundEventNotLoaded),
                    "Cannot decode the sound file " + kSoundData + "undecodable/../not_a_sound.ogg",
                    {false, true}},
        // Each entry is looked up on its own, so a name listed twice fails twice.
        FailureCase{"UnknownEvents", "clean", {"bg_robot", "start", "bg_robot"},
                    kBeforeLoad + kAfterLoad,
                    ErrorLine(kSoundEventNotFound) + ErrorLine(kSoundEventNotFound), "",
                    {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, EntriesWithTheSameNameEachGetTheirEvent) {
  SoundManager manager(kSoundData + "clean/");
  testing::internal::CaptureStdout();
  manager.Init();
  SoundEvent first(78.0f, "neck1");
  SoundEvent second(81.0f, "neck1");
  manager.ResolveEvents({&first, &second});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kBeforeLoad + kAfterLoad);
  ASSERT_NE(first.Handle(), nullptr);
  EXPECT_EQ(first.Handle(), second.Handle());
  EXPECT_EQ(first.Handle()->Name(), "neck1");
}

}  // namespace
}  // namespace lumivane
