#include "sound/SoundEventSystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "core/Console.h"
#include "core/PrintableText.h"
#include "sound/DecodedSound.h"
#include "sound/SoundProjectFile.h"
#include "sound/SoundResult.h"
#include "sound/VoicePool.h"

namespace lumivane {

int SoundEventSystem::Create(SoundOutput output, std::unique_ptr<SoundEventSystem>& system) {
  system.reset();
  ALCdevice* device = output.device;
  if (!device) return kSoundNoDevice;
  const ALCint* attributes = output.contextAttributes.empty() ? nullptr : output.contextAttributes.data();
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return kSoundNoContext;
  }
  system.reset(new SoundEventSystem(device, context));
  return kSoundOk;
}

SoundEventSystem::~SoundEventSystem() {
  alcMakeContextCurrent(context_);
  voices_.reset();
  projects_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

int SoundEventSystem::Init(int maxChannels) {
  if (voices_) return kSoundOk;  // loaded events play on the channels they were given
  voices_ = std::make_unique<VoicePool>(maxChannels);
  if (voices_->Size() == 0) {
    voices_.reset();
    return kSoundNoChannels;
  }
  return kSoundOk;
}

int SoundEventSystem::SetMediaPath(const std::string& path) {
  mediaPath_ = path;
  return kSoundOk;
}

unsigned int SoundEventSystem::LoadSound(const std::string& file, SoundProject& project) {
  const std::string path = mediaPath_ + file;
  DecodedSound sound;
  std::string error;
  if (!DecodeSoundFile(path, sound, error)) {
    PrintError("Cannot decode the sound file ", PrintableText(path), ": ", error);
    return 0;
  }
  if (!sound.damage.empty())
    PrintError("The sound file ", PrintableText(path), " is damaged: ", sound.damage, "; it plays shorter");
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, sound.samples.data(),
               static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    PrintError("The audio device does not take the sound file ", PrintableText(path));
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  project.AddBuffer(buffer);
  return buffer;
}

int SoundEventSystem::ReadProjectFile(const std::string& path, SoundProjectFile& description) {
  std::ifstream text(path);
  if (!text) {
    PrintError("Cannot open the sound project ", path, ": ", std::strerror(errno));
    return kSoundProjectNotFound;
  }
  std::string error;
  const bool parsed = ParseSoundProject(text, path, description, error);
  // A folder opens like a file and fails at the first read.
  if (text.bad()) {
    PrintError("Cannot read the sound project ", path, ": ", std::strerror(errno));
    return kSoundProjectNotFound;
  }
  if (!parsed) {
    PrintError(error);
    return kSoundProjectMalformed;
  }
  return kSoundOk;
}

bool SoundEventSystem::AddEvents(const SoundProjectFile& description, SoundProject& project) {
  std::map<std::string, unsigned int> buffersByFile;  // events sharing a file share its sound
  bool allDecoded = true;
  for (const SoundGroupEntry& groupEntry : description.groups) {
    auto group = std::make_unique<SoundEventGroup>(groupEntry.name);
    for (const SoundEventEntry& entry : groupEntry.events) {
      auto known = buffersByFile.find(entry.file);
      if (known == buffersByFile.end()) {
        known = buffersByFile.emplace(entry.file, LoadSound(entry.file, project)).first;
      }
      allDecoded = allDecoded && known->second != 0;
      group->Add(std::make_unique<SoundEventInstance>(*voices_, entry.name, known->second, entry.gain,
                                                      entry.pitch));
    }
    project.AddGroup(std::move(group));
  }
  return allDecoded;
}

int SoundEventSystem::Load(const std::string& fileName, SoundProject*& project) {
  project = nullptr;
  if (!voices_) return kSoundNotInitialized;
  SoundProjectFile description;
  if (const int read = ReadProjectFile(mediaPath_ + fileName, description); read != kSoundOk)
    return read;
  auto loaded = std::make_unique<SoundProject>();
  const bool allDecoded = AddEvents(description, *loaded);
  project = loaded.get();
  projects_.push_back(std::move(loaded));
  return allDecoded ? kSoundOk : kSoundFileUndecodable;
}

void SoundEventSystem::PauseAll() {
  if (voices_) voices_->PauseAll();
}

void SoundEventSystem::ResumeAll() {
  if (voices_) voices_->ResumeAll();
}

void SoundEventSystem::StopAll() {
  if (voices_) voices_->StopAll();
}

}  // namespace lumivane
