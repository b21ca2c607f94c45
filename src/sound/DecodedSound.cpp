#include "sound/DecodedSound.h"

#include <sndfile.h>

#include <climits>
#include <memory>

namespace lumivane {
namespace {

// Frames read per call. The header's frame count is not trusted for the allocation: a damaged
// file can claim far more frames than it holds.
constexpr sf_count_t kBlockFrames = 65536;
// The audio device takes a sound's size in bytes as an int.
constexpr size_t kMaxSamples = INT_MAX / sizeof(int16_t);

// Appends every frame the file holds; false (with error set) when it is too long to play.
bool ReadAllFrames(SNDFILE* file, int channels, std::vector<int16_t>& samples, std::string& error) {
  std::vector<int16_t> block(static_cast<size_t>(kBlockFrames) * channels);
  sf_count_t read = 0;
  while ((read = sf_readf_short(file, block.data(), kBlockFrames)) > 0) {
    const size_t count = static_cast<size_t>(read) * channels;
    if (samples.size() + count > kMaxSamples) {
      error = "it is too long to be played";
      return false;
    }
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(count));
  }
  return true;
}

// Why a file that opened gave no frames. libsndfile reports no error for an Ogg file that stops
// before its first whole page of sound, and gives it the length of a file that cannot tell.
std::string NoFramesReason(SNDFILE* file, sf_count_t declaredFrames) {
  if (sf_error(file) != SF_ERR_NO_ERROR) return std::string("decoding failed: ") + sf_strerror(file);
  if (declaredFrames == SF_COUNT_MAX) return "its data stops early, before any sound in it";
  return "it holds no sound that can be decoded";
}

}  // namespace

bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& error) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  if (!file) {
    error = sf_strerror(nullptr);
    return false;
  }
  if (info.channels != 1 && info.channels != 2) {
    error = std::to_string(info.channels) + " channels (only mono and stereo are played)";
    return false;
  }
  if (info.frames <= 0) {
    error = "it holds no sound";
    return false;
  }
  sound.channels = info.channels;
  sound.sampleRate = info.samplerate;
  sound.samples.clear();
  if (!ReadAllFrames(file.get(), info.channels, sound.samples, error)) return false;
  if (sound.samples.empty()) {
    error = NoFramesReason(file.get(), info.frames);
    return false;
  }
  const auto frames = static_cast<sf_count_t>(sound.samples.size() / static_cast<size_t>(info.channels));
  // libsndfile gives the largest count when the file cannot tell its length (an Ogg file
  // whose last page is missing).
  if (info.frames == SF_COUNT_MAX)
    sound.damage = "its end is missing; it holds " + std::to_string(frames) + " frames";
  else if (frames < info.frames)
    sound.damage = "it holds " + std::to_string(frames) + " of the " + std::to_string(info.frames) +
                   " frames its header declares";
  else
    sound.damage.clear();
  return true;
}

}  // namespace lumivane
