#include "player/DemoSeeker.h"

#include "app/frame/FrameComposition.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/Timeline.h"
#include "scene/RendererOpenGL.h"
#include "sound/SoundManager.h"

namespace lumivane {

namespace {

// A state every 2.5 s of T and 48 of them: the whole demo at that spacing, so that a seek back
// steps at most 2.5 s and the frames it draws (with more played, the spacing grows where states
// were dropped). A state holds the particles and the smoke grids, a few megabytes at most.
constexpr double kKeepSpacing = 2.5;
constexpr size_t kMostStates = 48;
// The fast-forward's clock: the steps the simulations take, as the window plays them on a
// machine without a GPU (about ten frames a second).
constexpr double kStepSeconds = 0.1;
// A state this far before the target lets the fast-forward draw its last frames, the frame at T
// among them, as a run from 0 draws them.
constexpr double kDrawnLead = (kFramesDrawnBeforeTarget + 1) * kStepSeconds;

void RestartSoundsAtTheirOffsets() {
  SoundManager* sounds = DemoSoundManager();
  if (!sounds) return;
  sounds->StopSounds();
  for (const SoundInProgress& sound : SoundsPlayingNow()) sounds->StartSoundAt(sound.name, sound.offsetSeconds);
}

}  // namespace

double DemoTime() { return Scene().renderer->time; }

DemoSeeker::DemoSeeker() : kept_(kMostStates) {}

void DemoSeeker::KeepAfterFrame() {
  if (kept_.IsFarFromAll(DemoTime(), kKeepSpacing)) kept_.Add(KeepDemoState());
}

KeptStates::StatePtr DemoSeeker::KeepForGood() {
  KeptStates::StatePtr state = KeepDemoState();
  kept_.Add(state, true);
  return state;
}

void DemoSeeker::LetGo(const KeptStates::StatePtr& state) { kept_.Unpin(state); }

SeekOutcome DemoSeeker::SeekTo(double target) {
  SeekOutcome outcome;
  outcome.from = DemoTime();
  KeptStates::StatePtr start = kept_.LatestAtOrBefore(target - kDrawnLead);
  if (!start) start = kept_.LatestAtOrBefore(target);
  const bool playOn = outcome.from <= target && (!start || KeptTime(*start) <= outcome.from);
  if (!playOn && start) {
    RestoreDemoState(*start);
    outcome.restartedAt = KeptTime(*start);
  }
  const int framesBefore = FrameCounter();
  FastForwardTo(target, kStepSeconds, [this](double) { KeepAfterFrame(); });
  outcome.drawn = FrameCounter() != framesBefore;
  RestartSoundsAtTheirOffsets();
  outcome.to = DemoTime();
  return outcome;
}

SeekOutcome DemoSeeker::ReturnTo(const KeptStates::StatePtr& state) {
  SeekOutcome outcome;
  outcome.from = DemoTime();
  RestoreDemoState(*state);
  RestartSoundsAtTheirOffsets();
  outcome.restartedAt = outcome.to = DemoTime();
  return outcome;
}

}  // namespace lumivane
