#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumivane {

class KeptDemoState;
class ManualTimeSource;
class SoundEvent;

// Moving the demo to any moment T for the tools beside it (the demo itself only plays on).

// Everything a frame at T depends on, kept after a frame.
std::shared_ptr<const KeptDemoState> KeepDemoState();
double KeptTime(const KeptDemoState& state);
// The demo is back at the kept T; the frame clock goes on from now on its current source. The
// next frames show the kept simulations at once; what a drawing carries to the next one (the
// sphere's cube map faces, motion blur's previous frame) catches up within four frames, so a
// FastForwardTo five frames or more beyond the kept T draws the very frame of a run from 0.
void RestoreDemoState(const KeptDemoState& state);

// From the current state (after StartUp, or after a restore), steps the demo on a fixed clock of
// `delta` seconds a frame up to T = seconds: the timeline, the particle effect, the smoke, the
// video, the frame counter and all a drawn frame needs from the frames before. Only the
// simulations run, except in the first frame of the demo and the last few, which are drawn; the
// frame at T is the last one and is left in the back buffer. No sound starts while it runs. The
// frame clock then goes on from now on its own source, with an ordinary first delta.
// `betweenFrames` (below) runs after each of its frames.
using BetweenFastFrames = std::function<void(double totalTime)>;
void FastForwardTo(double seconds, double delta, const BetweenFastFrames& betweenFrames = {});

// BetweenFastFrames runs after each frame of a fast forward, where a window's events would be
// handled (a tool presses its scripted keys here, a player keeps states), with the frame's T.
// FastForwardTo on a fixed clock of the caller's, advanced by delta before every frame but the
// demo's first, so that a tool going on on the same clock gets the very frames of a run from 0.
void FastForwardOn(ManualTimeSource& clock, double seconds, double delta,
                   const BetweenFastFrames& betweenFrames = {});

// How many frames before the target a fast forward draws: everything a drawing keeps from earlier
// ones is then made anew. The sphere's cube map renews its faces over four frames, the target's
// among them, and the first of those sees the shadow map of the frame before; motion blur needs
// only the one frame before.
inline constexpr int kFramesDrawnBeforeTarget = 4;

// A sound the timeline started that still plays at the current T.
struct SoundInProgress {
  std::string name;
  double offsetSeconds = 0;  // how far into its sound it is
  SoundEvent* event = nullptr;  // the timeline's event that started it
};
// The sounds that are playing at the current T, each with its offset into its sound, so that a
// recording mixes them from their right sample and a player starts them at their offset.
std::vector<SoundInProgress> SoundsPlayingNow();

}  // namespace lumivane
