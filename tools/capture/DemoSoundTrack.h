#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "app/timeline/SoundStartSchedule.h"

namespace lumivane {

// The demo's sound mixed offline on the demo's clock through OpenAL Soft's loopback device:
// each sound the timeline fires starts at the sample of its own time on the timeline, however
// long the frames take to make and whatever the frame rate.
class DemoSoundTrack : public SoundStartSchedule {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  // Receives mixed stereo samples (interleaved), starting at track sample `position`.
  using Sink = std::function<bool(const float* samples, int64_t position, int frames)>;

  // Null with error set when OpenAL Soft cannot mix 48 kHz stereo float offline.
  static std::unique_ptr<DemoSoundTrack> Open(std::string& error);
  ~DemoSoundTrack() override;
  DemoSoundTrack(const DemoSoundTrack&) = delete;
  DemoSoundTrack& operator=(const DemoSoundTrack&) = delete;

  // Gives the loopback device to the sound system of the next LoadEvents and takes the sounds
  // the timeline fires from then on.
  void HandOverToDemo();

  void Add(SoundEvent& event) override;
  // Mixes the track up to sample `end` (exclusive), starting every scheduled sound due before
  // it at its sample (a sound due in the past starts at once). Stops at the first sink failure.
  bool MixUntil(int64_t end, const Sink& sink);
  int64_t MixedSamples() const { return mixed_; }

 private:
  struct ScheduledStart {
    int64_t sample;
    SoundEvent* event;
  };
  using RenderFunction = void (*)(ALCdevice*, ALCvoid*, ALCsizei);

  DemoSoundTrack(ALCdevice* device, std::vector<ALCint> attributes, RenderFunction render);
  bool Render(int64_t end, const Sink& sink);

  ALCdevice* device_;  // closed by the sound system it is handed to
  std::vector<ALCint> attributes_;
  RenderFunction render_;
  bool handedOver_ = false;
  std::vector<ScheduledStart> scheduled_;
  std::vector<float> buffer_;
  int64_t mixed_ = 0;
};

}  // namespace lumivane
