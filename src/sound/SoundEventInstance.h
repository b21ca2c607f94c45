#pragma once

#include <string>
#include <utility>

namespace lumivane {

class VoicePool;

// A playable event of a loaded project: its decoded sound, gain and pitch.
class SoundEventInstance {
 public:
  // buffer 0: the event's sound could not be decoded.
  SoundEventInstance(VoicePool& voices, std::string name, unsigned int buffer, float gain, float pitch)
      : voices_(voices), name_(std::move(name)), buffer_(buffer), gain_(gain), pitch_(pitch) {}

  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return buffer_ != 0; }

  // Starts the sound as if it had started offsetSeconds of the mix ago (from its beginning by
  // default), also while it still plays. Touches no file and does not wait for the mixer.
  void Start(double offsetSeconds = 0.0);
  // How long one start plays, in seconds of the mix (its pitch shortens or lengthens it); 0 when
  // the sound could not be decoded. Needs the event system's context to be current.
  double PlaySeconds() const;

 private:
  VoicePool& voices_;
  std::string name_;
  unsigned int buffer_;
  float gain_;
  float pitch_;
};

}  // namespace lumivane
