#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/OutputContainer.h"

struct AVAudioFifo;
struct AVCodec;

namespace lumivane {

// The sound stream of a video file being written: stereo float samples encoded with the
// container's sound codec (AAC where it takes it), or kept as they are (32-bit float PCM).
class SoundStream {
 public:
  enum class Samples { kEncoded, kFloat };

  // Before the container starts. Null without error when the container holds no sound; null with
  // error set when its codec is missing or takes no stereo at this rate.
  static std::unique_ptr<SoundStream> Open(OutputContainer& output, int sampleRate, Samples samples,
                                           std::string& error);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  const std::string& CodecName() const { return codecName_; }
  // The next stretch of sound: interleaved stereo float samples.
  bool Add(const float* samples, int frames, std::string& error);
  // Encodes what is left and flushes the encoder.
  bool Finish(std::string& error);

 private:
  explicit SoundStream(OutputContainer& output) : output_(output) {}
  bool OpenEncoder(const AVCodec& encoder, int sampleRate, std::string& error);
  bool EncodeFrames(bool flush, std::string& error);

  OutputContainer& output_;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVAudioFifo* pending_ = nullptr;
  int64_t samplesWritten_ = 0;
  std::string codecName_;
};

}  // namespace lumivane
