#pragma once

#include <functional>
#include <optional>

#include "app/seek/DemoSeek.h"
#include "player/KeptStates.h"

namespace lumivane {

using KeptDemoStates = KeptStates<KeptDemoState>;

// How a seek went, for the player's console line.
struct SeekOutcome {
  double from = 0;                   // T before
  double to = 0;                     // T after
  std::optional<double> restartedAt;  // the kept state it restarted from; none: played on
  bool drawn = false;                 // the frame at T is in the back buffer
  bool gaveWay = false;               // stopped short of the target, at T = to, nothing drawn
};

// Asked between the frames of a seek (after the window's events were read): true stops it there.
using SeekGivesWay = std::function<bool()>;

// Takes the demo to any T: from the latest state kept before it, or on from the frame showing
// when that is nearer, stepped to T on a fixed clock with only the simulations run. The
// sounds stop; StartSoundsPlayingNow starts the ones that play at T. States are kept
// as the demo plays and as it is stepped, every few seconds of T, within a fixed number of them.
class DemoSeeker {
 public:
  DemoSeeker();

  // After a drawn frame: keeps its state when no kept one lies near its T.
  void KeepAfterFrame();
  // Keeps the state of the frame showing until LetGo (a loop's start returns to it at once).
  KeptDemoStates::StatePtr KeepForGood();
  void LetGo(const KeptDemoStates::StatePtr& state);
  // The demo's course changed at the frame showing: the states kept after it go.
  void ForgetLaterStates();

  SeekOutcome SeekTo(double target, const SeekGivesWay& givesWay = {});
  // Back at a state kept for good, at once: nothing is drawn, and what a drawing carries to the
  // next (cube map faces, motion blur's previous frame) catches up in the next few frames.
  SeekOutcome ReturnTo(const KeptDemoStates::StatePtr& state);

 private:
  KeptDemoStates kept_;
};

// T of the frame showing.
double DemoTime();
// The sounds that play at T, each from its own offset.
void StartSoundsPlayingNow();

}  // namespace lumivane
