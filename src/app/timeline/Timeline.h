#pragma once

#include <vector>

#include "sound/SoundOutput.h"

namespace lumivane {

class EventTimeline;
class SoundManager;

// Sound events, flag events, the sound manager and the timeline; prints its own progress lines.
void LoadEvents();
// The output the next LoadEvents hands to the sound manager instead of the default output device.
void UseSoundOutput(SoundOutput output);
// Before the first frame: the timeline starts evaluating from T = 0.
void StartTimeline();
// Fires the events that became due by totalTime (seconds); raises this frame's demo flags.
void UpdateTimeline(float totalTime);
// Asks for the effect actions of the raised demo flags, in their fixed order: depth of field,
// motion blur, the two particle flags, the fluid, no effect.
void AskForFlaggedEffects();

// Where the timeline stands: what it evaluated last and which flag events have fired.
struct TimelineState {
  float lastTime = 0.0f;
  float timeOffset = 0.0f;
  std::vector<bool> fired;  // per event, in the timeline's order
};
TimelineState KeepTimeline();
void RestoreTimeline(const TimelineState& state);

// The process-wide objects LoadEvents creates; null before it ran.
EventTimeline* DemoTimeline();
SoundManager* DemoSoundManager();

}  // namespace lumivane
