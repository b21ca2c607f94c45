#include "sound/SoundOutput.h"

namespace lumivane {

SoundOutput OpenDefaultSoundOutput() { return {alcOpenDevice(nullptr), {}}; }

}  // namespace lumivane
