#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::test {

// A video file read back through FFmpeg's decoders: every picture as RGB (top row first) and the
// sound as interleaved float samples.
struct RecordedMedia {
  std::string videoCodec, pixelFormat, audioCodec;
  int width = 0, height = 0;
  int rateNumerator = 0, rateDenominator = 0;  // the video stream's average frame rate
  std::vector<std::vector<uint8_t>> pictures;  // width * height * 3 bytes each
  int sampleRate = 0, channels = 0;
  std::vector<float> samples;

  // One channel of the sound.
  std::vector<float> Channel(int channel) const;
};

// Adds a test failure and returns what it has when the file cannot be decoded.
RecordedMedia ReadRecordedMedia(const std::string& path);

}  // namespace lumivane::test
