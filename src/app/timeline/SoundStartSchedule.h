#pragma once

namespace lumivane {

class SoundEvent;

// Takes the sound events the timeline fires instead of starting them at once. A recording that
// mixes offline starts each one later, at its own place in the sound track.
class SoundStartSchedule {
 public:
  virtual ~SoundStartSchedule() = default;
  virtual void Add(SoundEvent& event) = 0;
};

// The schedule fired sound events go to; null (the real-time demo): they start at once.
void SetSoundStartSchedule(SoundStartSchedule* schedule);
SoundStartSchedule* CurrentSoundStartSchedule();

}  // namespace lumivane
