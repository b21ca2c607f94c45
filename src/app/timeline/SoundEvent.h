#pragma once

#include <string>
#include <utility>

#include "app/timeline/Event.h"
#include "sound/SoundEventBinding.h"

namespace lumivane {

// Starts a sound event of the sound project, every time it fires (through the sound start
// schedule when there is one).
class SoundEvent : public Event, public SoundEventBinding {
 public:
  SoundEvent(float time, std::string name) : Event(time), SoundEventBinding(std::move(name)) {}
  void Fire() override;
};

}  // namespace lumivane
