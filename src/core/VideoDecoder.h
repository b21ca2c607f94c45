#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace lumivane {

// Delivers frame n of a video file's first video stream, scaled to a fixed size as 24-bit BGR
// pixels, bottom row first. Frames are decoded forward from the last one decoded, the last
// kKeptFrames of them stay at hand; only an earlier frame makes it start again from the first.
class VideoDecoder {
 public:
  // Null when the file cannot be opened or has no decodable video stream; then `problem`, when
  // given, says why in FFmpeg's words.
  static std::unique_ptr<VideoDecoder> Open(const std::string& path, int targetWidth, int targetHeight,
                                            std::string* problem = nullptr);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int FrameCount() const { return frameCount_; }
  // Time at the end of the last frame by the stream's frame rate, milliseconds.
  int64_t DurationMs() const { return durationMs_; }
  int SourceWidth() const;
  int SourceHeight() const;

  // Writes frame `index` into target (targetWidth x targetHeight x 3 bytes). Returns false,
  // leaving target as it was, when the stream cannot deliver that frame.
  bool ReadFrame(int index, uint8_t* target);
  // Why the stream last failed to deliver a frame or skipped damaged data; empty when it never did.
  const std::string& Problem() const { return problem_; }

  static constexpr int kKeptFrames = 8;

 private:
  VideoDecoder() = default;
  void CheckFramesArePresent();
  bool DecodeNext();
  bool Rewind();
  void ScaleInto(const AVFrame& frame, uint8_t* target);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* kept_[kKeptFrames] = {};  // frame n in kept_[n % kKeptFrames], the last keptCount_ decoded
  int keptCount_ = 0;
  AVFrame* scratch_ = nullptr;
  int stream_ = -1;
  int decodedIndex_ = -1;
  bool endOfInput_ = false;
  std::string problem_;
  int frameCount_ = 0;
  int64_t durationMs_ = 0;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
};

}  // namespace lumivane
