#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

// A whole sound file decoded into memory: interleaved 16-bit samples.
struct DecodedSound {
  std::vector<int16_t> samples;
  int channels = 0;
  int sampleRate = 0;
  // Set when the file holds fewer frames than its header declares (it plays shorter); else empty.
  std::string damage;
};

// Decodes a mono or stereo sound file (any format libsndfile reads: WAV, FLAC, Ogg Vorbis, ...).
// On failure returns false and sets error to what is wrong with the file.
bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& error);

}  // namespace lumivane
