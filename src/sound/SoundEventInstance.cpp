#include "sound/SoundEventInstance.h"

#include <AL/al.h>

#include "sound/VoicePool.h"

namespace lumivane {

void SoundEventInstance::Start(double offsetSeconds) {
  if (IsLoaded()) voices_.Play(this, buffer_, gain_, pitch_, offsetSeconds);
}

double SoundEventInstance::PlaySeconds() const {
  if (!IsLoaded() || pitch_ <= 0) return 0;
  ALint bytes = 0, channels = 0, bits = 0, rate = 0;
  alGetBufferi(buffer_, AL_SIZE, &bytes);
  alGetBufferi(buffer_, AL_CHANNELS, &channels);
  alGetBufferi(buffer_, AL_BITS, &bits);
  alGetBufferi(buffer_, AL_FREQUENCY, &rate);
  if (channels <= 0 || bits <= 0 || rate <= 0) return 0;
  const double frames = static_cast<double>(bytes) / (channels * (bits / 8));
  return frames / rate / pitch_;
}

}  // namespace lumivane
