#include "sound/SoundEventInstance.h"

#include "sound/VoicePool.h"

namespace lumivane {

void SoundEventInstance::Start(double offsetSeconds) {
  if (IsLoaded()) voices_.Play(this, buffer_, gain_, pitch_, offsetSeconds);
}

}  // namespace lumivane
