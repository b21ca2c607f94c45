#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sound/SoundEventBinding.h"
#include "sound/SoundEventSystem.h"

namespace lumivane {

// Starts the sound back-end, loads the demo's sound project and finds the events the timeline
// starts by name. Every failure is reported on the console and leaves the demo running; what
// could not be loaded stays silent.
class SoundManager {
 public:
  static constexpr const char* kMediaPath = "../sound/";
  static constexpr const char* kProjectFile = "souond.fev";
  static constexpr const char* kGroupName = "kaz";
  static constexpr int kMaxChannels = 64;

  explicit SoundManager(std::string mediaPath = kMediaPath) : mediaPath_(std::move(mediaPath)) {}

  // On the default output device.
  void Init();
  // On an output opened by the caller (a recording mixes offline), which the manager takes over.
  void Init(SoundOutput output);
  // Looks every event up by name in the group, in list order, one lookup per entry.
  void ResolveEvents(std::vector<SoundEventBinding*> events);

  // Every playing sound held where it is, going on from there, or ended; without a device,
  // nothing.
  void PauseSounds();
  void ResumeSounds();
  void StopSounds();
  // Starts the group's event of that name offsetSeconds into its sound; an unknown name plays
  // nothing.
  void StartSoundAt(const std::string& name, double offsetSeconds);

 private:
  std::string mediaPath_;
  std::unique_ptr<SoundEventSystem> eventSystem_;
  SoundProject* project_ = nullptr;
  SoundEventGroup* group_ = nullptr;
};

}  // namespace lumivane
