#pragma once

#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "sound/SoundOutput.h"
#include "sound/SoundProject.h"
#include "sound/VoicePool.h"

namespace lumivane {

struct SoundProjectFile;

// The sound back-end: an OpenAL output device with its mixing context, the playback channels and
// the projects loaded from the media folder. Every call returns a SoundResult; on success the
// handles it writes stay valid as long as the system lives. Sounds are decoded when a project
// loads, so starting an event later costs no file access.
class SoundEventSystem {
 public:
  // Mixes into the given output, which it takes over (and closes, also on failure).
  static int Create(SoundOutput output, std::unique_ptr<SoundEventSystem>& system);
  ~SoundEventSystem();
  SoundEventSystem(const SoundEventSystem&) = delete;
  SoundEventSystem& operator=(const SoundEventSystem&) = delete;

  // Allocates the playback channels: at most maxChannels sounds play at once.
  int Init(int maxChannels);
  // The folder that project and sound file names are relative to, ending in a separator.
  int SetMediaPath(const std::string& path);
  // Reads a project and decodes every sound it names. A sound that cannot be decoded is
  // reported on standard error and leaves its event unplayable; the rest of the project still
  // loads and project is set, but the result is kSoundFileUndecodable.
  int Load(const std::string& fileName, SoundProject*& project);

  // Every playing sound held where it is, going on from there, or ended; nothing before Init.
  void PauseAll();
  void ResumeAll();
  void StopAll();

 private:
  SoundEventSystem(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  // Opens and parses a project file, reporting what is wrong with it. Returns a SoundResult.
  static int ReadProjectFile(const std::string& path, SoundProjectFile& description);
  // Fills project with the described groups and events; false when a sound could not be decoded.
  bool AddEvents(const SoundProjectFile& description, SoundProject& project);
  // Decodes a sound file into a new buffer of project; 0 when it cannot be decoded.
  unsigned int LoadSound(const std::string& file, SoundProject& project);

  ALCdevice* device_;
  ALCcontext* context_;
  std::string mediaPath_;
  std::vector<std::unique_ptr<SoundProject>> projects_;
  std::unique_ptr<VoicePool> voices_;
};

}  // namespace lumivane
