/*
 * Writes interleaved stereo floats to a WAV file through libsndfile, under a temporary name that
 * Finish replaces once the file is closed.
 */
#include "capture/WaveFile.h"

#include <sndfile.h>

namespace lumivane {
namespace {

constexpr int kChannels = 2;

}  // namespace

std::unique_ptr<WaveFile> WaveFile::Create(const std::filesystem::path& path, int sampleRate, std::string& error) {
  std::unique_ptr<WaveFile> file(new WaveFile(path));
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  file->sound_ = sf_open(file->file_.WritingPath().c_str(), SFM_WRITE, &info);
  if (!file->sound_) {
    // A failed open leaves no handle, so the error is asked for with null.
    error = path.string() + ": cannot be written (" + file->file_.WritingPath().string() + "): " + sf_strerror(nullptr);
    return nullptr;
  }
  return file;
}

WaveFile::~WaveFile() {
  if (sound_) sf_close(sound_);
}

bool WaveFile::AddSound(const float* samples, int frames, std::string& error) {
  // Counts stereo pairs, not single floats.
  if (sf_writef_float(sound_, samples, frames) == frames) return true;
  error = file_.FinalPath().string() + ": cannot be written: " + sf_strerror(sound_);
  return false;
}

bool WaveFile::Close(std::string& error) {
  const int closed = sf_close(sound_);
  // Cleared even on failure, so the destructor does not close the handle twice.
  sound_ = nullptr;
  if (closed == 0) return true;
  error = file_.FinalPath().string() + ": cannot be written: " + sf_error_number(closed);
  return false;
}

// A failed close skips the rename, and the destructor then removes the file.
bool WaveFile::Finish(std::string& error) { return Close(error) && file_.Commit(error); }

}  // namespace lumivane
