#include "app/SoundEvent.h"

#include "app/SoundStartSchedule.h"

namespace lumivane {

void SoundEvent::Fire() {
  if (SoundStartSchedule* schedule = CurrentSoundStartSchedule()) {
    schedule->Add(*this);
  } else {
    StartSound();
  }
}

}  // namespace lumivane
