#include "app/timeline/SoundStartSchedule.h"

namespace lumivane {
namespace {

SoundStartSchedule* currentSchedule = nullptr;

}  // namespace

void SetSoundStartSchedule(SoundStartSchedule* schedule) { currentSchedule = schedule; }
SoundStartSchedule* CurrentSoundStartSchedule() { return currentSchedule; }

}  // namespace lumivane
