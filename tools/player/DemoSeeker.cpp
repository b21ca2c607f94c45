#include "player/DemoSeeker.h"

#include "app/frame/FrameComposition.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/FrameClock.h"
#include "app/timeline/Timeline.h"
#include "scene/RendererOpenGL.h"
#include "sound/SoundManager.h"

namespace lumivane {

namespace {

// A state every 2.5 s of T, so that a seek back steps at most 2.5 s besides the frames it draws.
// A state holds the smoke's grids (8.4 MB from T = 0 on) and, while they live, the particles
// (1.6 MB): 32 of them bound the memory to 270-320 MB and, once the demo was played through, lie
// some 4.5 s apart.
constexpr double kKeepSpacing = 2.5;
constexpr size_t kMostStates = 32;
// The fast-forward's clock: the steps the simulations take, as the window plays them on a
// machine without a GPU (about ten frames a second).
constexpr double kStepSeconds = 0.1;
// A state this far before the target lets the fast-forward draw its last frames, the frame at T
// among them, as a run from 0 draws them.
constexpr double kDrawnLead = (kFramesDrawnBeforeTarget + 1) * kStepSeconds;

// What played before the seek ends as it begins; what plays at T starts once it is there.
void StopSounds() {
  if (SoundManager* sounds = DemoSoundManager()) sounds->StopSounds();
}

// Thrown between the frames of a seek that gives way; the frame clock is put back on the
// player's source where it is caught.
struct SeekGaveWay {};

}  // namespace

double DemoTime() { return Scene().renderer->time; }

void StartSoundsPlayingNow() {
  SoundManager* sounds = DemoSoundManager();
  if (!sounds) return;
  for (const SoundInProgress& sound : SoundsPlayingNow()) sounds->StartSoundAt(sound.name, sound.offsetSeconds);
}

DemoSeeker::DemoSeeker() : kept_(kMostStates) {}

void DemoSeeker::KeepAfterFrame() {
  if (kept_.IsFarFromAll(DemoTime(), kKeepSpacing)) kept_.Add(DemoTime(), KeepDemoState());
}

KeptDemoStates::StatePtr DemoSeeker::KeepForGood() {
  KeptDemoStates::StatePtr state = KeepDemoState();
  kept_.Add(DemoTime(), state, true);
  return state;
}

void DemoSeeker::LetGo(const KeptDemoStates::StatePtr& state) { kept_.Unpin(state); }

void DemoSeeker::ForgetLaterStates() { kept_.DropAfter(DemoTime()); }

SeekOutcome DemoSeeker::SeekTo(double target, const SeekGivesWay& givesWay) {
  SeekOutcome outcome;
  outcome.from = DemoTime();
  StopSounds();
  KeptDemoStates::StatePtr start = kept_.LatestAtOrBefore(target - kDrawnLead);
  if (!start) start = kept_.LatestAtOrBefore(target);
  const bool playOn = outcome.from <= target && (!start || KeptTime(*start) <= outcome.from);
  if (!playOn && start) {
    RestoreDemoState(*start);
    outcome.restartedAt = KeptTime(*start);
  }
  const int framesBefore = FrameCounter();
  // T sums float deltas, so a step meant to land on the target may fall a hair short and take one
  // more: aiming half a step early lands on the step nearest the target.
  TimeSource& playing = DemoFrameClock().Source();
  try {
    FastForwardTo(target - kStepSeconds / 2, kStepSeconds, [&](double) {
      KeepAfterFrame();
      if (givesWay && givesWay()) throw SeekGaveWay{};
    });
    outcome.drawn = FrameCounter() != framesBefore;
  } catch (const SeekGaveWay&) {
    DemoFrameClock().ContinueOn(playing);
    outcome.gaveWay = true;
  }
  outcome.to = DemoTime();
  return outcome;
}

SeekOutcome DemoSeeker::ReturnTo(const KeptDemoStates::StatePtr& state) {
  SeekOutcome outcome;
  outcome.from = DemoTime();
  StopSounds();
  RestoreDemoState(*state);
  outcome.restartedAt = outcome.to = DemoTime();
  return outcome;
}

}  // namespace lumivane
