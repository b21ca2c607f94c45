#include "sound/VoicePool.h"

#include <AL/al.h>

namespace lumivane {
namespace {

bool IsPlaying(unsigned int source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

VoicePool::VoicePool(int maxVoices) {
  alGetError();
  for (int i = 0; i < maxVoices; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    // Events are not placed in space: every voice plays at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    voices_.push_back({source, nullptr, 0});
  }
}

VoicePool::~VoicePool() {
  for (Voice& voice : voices_) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    alDeleteSources(1, &voice.source);
  }
}

VoicePool::Voice& VoicePool::ChooseVoice(const void* owner) {
  Voice* oldest = &voices_.front();
  Voice* idle = nullptr;
  for (Voice& voice : voices_) {
    const bool playing = IsPlaying(voice.source);
    if (playing && voice.owner == owner) return voice;
    if (!playing && !idle) idle = &voice;
    if (voice.startedAt < oldest->startedAt) oldest = &voice;
  }
  return idle ? *idle : *oldest;
}

void VoicePool::Play(const void* owner, unsigned int buffer, float gain, float pitch, double offsetSeconds) {
  if (voices_.empty()) return;
  Voice& voice = ChooseVoice(owner);
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(voice.source, AL_GAIN, gain);
  alSourcef(voice.source, AL_PITCH, pitch);
  // In seconds of the sound, which its pitch plays faster or slower; a stopped source keeps the
  // offset for its next play.
  alSourcef(voice.source, AL_SEC_OFFSET, static_cast<float>(offsetSeconds * pitch));
  alSourcePlay(voice.source);
  voice.owner = owner;
  voice.startedAt = ++starts_;
}

void VoicePool::PauseAll() {
  for (Voice& voice : voices_)
    if (IsPlaying(voice.source)) alSourcePause(voice.source);
}

void VoicePool::ResumeAll() {
  for (Voice& voice : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(voice.source);
  }
}

void VoicePool::StopAll() {
  for (Voice& voice : voices_) alSourceStop(voice.source);
}

}  // namespace lumivane
