#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "capture/PartialFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVAudioFifo;
struct SwsContext;

namespace lumivane {

struct VideoFileSettings {
  std::filesystem::path path;  // the container follows its extension
  int sourceWidth = 0, sourceHeight = 0;  // the pictures given to AddPicture
  int width = 0, height = 0;              // the pictures in the file (scaled)
  int framesPerSecond = 60;
  int quality = 20;  // constant rate factor where the encoder has one (lower is better)
  int sampleRate = 48000;
};

// A video file written through FFmpeg's libraries: H.264 (libx264, yuv420p) and AAC where the
// container takes them, else the container's own codecs; the sound is stereo. The file appears
// under its name only when Finish succeeds.
class VideoFile {
 public:
  // Checks the container, the encoders and that the file can be written; null with error set
  // (naming the file and what is wrong) when one of them fails.
  static std::unique_ptr<VideoFile> Create(const VideoFileSettings& settings, std::string& error);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // False when the container holds no sound (an animated picture format).
  bool HasSound() const { return audio_ != nullptr; }
  const std::string& VideoCodecName() const { return videoCodecName_; }
  const std::string& AudioCodecName() const { return audioCodecName_; }

  // The next frame: RGB, 3 bytes a pixel, bottom row first, sourceWidth x sourceHeight.
  bool AddPicture(const uint8_t* rgb, std::string& error);
  // The next stretch of sound: interleaved stereo float samples.
  bool AddSound(const float* samples, int frames, std::string& error);
  // Flushes the encoders, ends the file and gives it its name.
  bool Finish(std::string& error);

 private:
  explicit VideoFile(const VideoFileSettings& settings);
  bool Open(std::string& error);
  bool OpenVideo(std::string& error);
  bool OpenAudio(std::string& error);
  bool OpenOutput(std::string& error);
  bool EncodeAudioFrames(bool flush, std::string& error);
  // Sends a frame (null: end of stream) and writes every packet the encoder returns.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error);
  std::string Failure(const std::string& what, int code) const;

  VideoFileSettings settings_;
  PartialFile file_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVAudioFifo* pendingSound_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int64_t picturesWritten_ = 0;
  int64_t samplesWritten_ = 0;
  std::string videoCodecName_;
  std::string audioCodecName_;
};

}  // namespace lumivane
