#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "capture/OutputContainer.h"
#include "capture/SoundStream.h"

struct SwsContext;

namespace lumivane {

struct VideoFileSettings {
  std::filesystem::path path;  // the container follows its extension
  // The file whose format chooses the picture codec (empty: path's own), for a part of a
  // recording that is joined into another format later.
  std::filesystem::path codecFormatOf;
  int sourceWidth = 0, sourceHeight = 0;  // the pictures given to AddPicture
  int width = 0, height = 0;              // the pictures in the file (scaled)
  int framesPerSecond = 60;
  int quality = 20;  // constant rate factor where the encoder has one (lower is better)
  int sampleRate = 48000;
  SoundStream::Samples sound = SoundStream::Samples::kEncoded;
  std::map<std::string, std::string> tags;  // the file's metadata
  bool checksum = false;                     // a part's checksum at its end (PartChecksum)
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
  bool HasSound() const { return sound_ != nullptr; }
  const std::string& VideoCodecName() const { return videoCodecName_; }
  const std::string& AudioCodecName() const { return sound_->CodecName(); }

  // The next frame: RGB, 3 bytes a pixel, bottom row first, sourceWidth x sourceHeight.
  bool AddPicture(const uint8_t* rgb, std::string& error);
  // The next stretch of sound: interleaved stereo float samples.
  bool AddSound(const float* samples, int frames, std::string& error);
  // Flushes the encoders, ends the file and gives it its name.
  bool Finish(std::string& error);

 private:
  explicit VideoFile(const VideoFileSettings& settings) : settings_(settings) {}
  bool Open(std::string& error);
  bool OpenVideo(std::string& error);

  VideoFileSettings settings_;
  std::unique_ptr<OutputContainer> output_;
  AVCodecContext* video_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::unique_ptr<SoundStream> sound_;
  int64_t picturesWritten_ = 0;
  std::string videoCodecName_;
};

}  // namespace lumivane
