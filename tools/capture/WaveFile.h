#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "capture/PartialFile.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace lumivane {

// A stereo WAV file of 32-bit float samples, the sound track exactly as mixed. It appears under
// its name only when Finish succeeds.
class WaveFile {
 public:
  // Null with error set (naming the file and what is wrong) when it cannot be written.
  static std::unique_ptr<WaveFile> Create(const std::filesystem::path& path, int sampleRate, std::string& error);
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  bool AddSound(const float* samples, int frames, std::string& error);
  bool Finish(std::string& error);

 private:
  explicit WaveFile(const std::filesystem::path& path) : file_(path) {}
  bool Close(std::string& error);

  PartialFile file_;
  sf_private_tag* sound_ = nullptr;
};

}  // namespace lumivane
