#include "app/timeline/SoundEvent.h"

#include "app/timeline/SoundStartSchedule.h"

namespace lumivane {

void SoundEvent::Fire() {
  if (SoundStartSchedule* schedule = CurrentSoundStartSchedule()) {
    schedule->Add(*this);
  } else {
    StartSound();
  }
}

}  // namespace lumivane
