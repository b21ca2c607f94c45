#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// The playback channels: a fixed set of OpenAL sources that events play on. Needs the event
// system's context to be current.
class VoicePool {
 public:
  // Creates up to maxVoices sources; Size() tells how many the device granted.
  explicit VoicePool(int maxVoices);
  ~VoicePool();
  VoicePool(const VoicePool&) = delete;
  VoicePool& operator=(const VoicePool&) = delete;

  int Size() const { return static_cast<int>(voices_.size()); }

  // Plays buffer for owner as if it had started offsetSeconds of the mix ago: on the voice that
  // still plays for owner (so a playing event starts again), else on an idle voice, else on the
  // voice started longest ago.
  void Play(const void* owner, unsigned int buffer, float gain, float pitch, double offsetSeconds = 0.0);

  // Holds every playing voice where it is; ResumeAll goes on from there.
  void PauseAll();
  void ResumeAll();
  void StopAll();

 private:
  struct Voice {
    unsigned int source = 0;
    const void* owner = nullptr;
    uint64_t startedAt = 0;
  };

  Voice& ChooseVoice(const void* owner);

  std::vector<Voice> voices_;
  uint64_t starts_ = 0;
};

}  // namespace lumivane
