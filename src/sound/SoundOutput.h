#pragma once

#include <vector>

#include <AL/alc.h>

namespace lumivane {

// An OpenAL device for the sound system to mix into, with the attributes its mixing context
// needs. Whoever opens it hands it to the sound system, which closes it.
struct SoundOutput {
  ALCdevice* device = nullptr;          // null: no device could be opened
  std::vector<ALCint> contextAttributes;  // zero-terminated; empty: the device's defaults
};

// The default output device: the sound card the real-time demo plays on.
SoundOutput OpenDefaultSoundOutput();

}  // namespace lumivane
