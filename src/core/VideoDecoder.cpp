#include "core/VideoDecoder.h"

#include <algorithm>
#include <limits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "core/DecodedImage.h"

namespace lumivane {
namespace {

// Number of frames from the container's frame count, else estimated from duration and rate; a
// count beyond an int is held at the largest one.
int CountFrames(const AVStream& stream) {
  int64_t frames = stream.nb_frames;
  if (frames <= 0) {
    if (stream.duration <= 0 || stream.avg_frame_rate.num <= 0) return 0;
    frames = av_rescale_q(stream.duration, stream.time_base, av_inv_q(stream.avg_frame_rate));
  }
  return static_cast<int>(std::clamp<int64_t>(frames, 0, std::numeric_limits<int>::max()));
}

// The time at which frame `frameCount` would start: the frames' count at the stream's frame
// rate, so a file cut short still plays at its rate.
int64_t StreamDurationMs(const AVStream& stream, int frameCount) {
  const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_rescale_q(frameCount, av_inv_q(rate), AVRational{1, 1000});
}

std::string FfmpegReason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

// Null after setting `problem` (when given) to the step that failed and FFmpeg's reason.
std::nullptr_t Refuse(std::string* problem, const char* step, int code) {
  if (problem) *problem = std::string(step) + ": " + FfmpegReason(code);
  return nullptr;
}

// Reading the stream information decodes a few frames: they obey the images' size rule too.
int FindStreamInfo(AVFormatContext* format) {
  std::vector<AVDictionary*> limits(format->nb_streams, nullptr);
  for (AVDictionary*& limit : limits) av_dict_set_int(&limit, "max_pixels", static_cast<int64_t>(kMaxImagePixels), 0);
  const int status = avformat_find_stream_info(format, limits.data());
  for (AVDictionary*& limit : limits) av_dict_free(&limit);
  return status;
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, int targetWidth, int targetHeight,
                                                 std::string* problem) {
  // FFmpeg's own log stays off: the reasons come back through `problem` as one line.
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
  decoder->targetWidth_ = targetWidth;
  decoder->targetHeight_ = targetHeight;
  int status = avformat_open_input(&decoder->format_, path.c_str(), nullptr, nullptr);
  if (status < 0) return Refuse(problem, "cannot open it", status);
  status = FindStreamInfo(decoder->format_);
  if (status < 0) return Refuse(problem, "cannot read its streams", status);
  const AVCodec* codec = nullptr;
  decoder->stream_ = av_find_best_stream(decoder->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (decoder->stream_ < 0 || !codec)
    return Refuse(problem, "no video stream it can decode", decoder->stream_ < 0 ? decoder->stream_ : AVERROR_DECODER_NOT_FOUND);
  const AVStream& stream = *decoder->format_->streams[decoder->stream_];
  decoder->codec_ = avcodec_alloc_context3(codec);
  if (!decoder->codec_) return Refuse(problem, "cannot start its decoder", AVERROR(ENOMEM));
  status = avcodec_parameters_to_context(decoder->codec_, stream.codecpar);
  // The images' size rule holds for every frame: a damaged one cannot claim gigabytes.
  decoder->codec_->max_pixels = static_cast<int64_t>(kMaxImagePixels);
  if (status >= 0) status = avcodec_open2(decoder->codec_, codec, nullptr);
  if (status < 0) return Refuse(problem, "cannot start its decoder", status);
  decoder->packet_ = av_packet_alloc();
  decoder->scratch_ = av_frame_alloc();
  bool allocated = decoder->packet_ && decoder->scratch_;
  for (AVFrame*& kept : decoder->kept_) allocated = (kept = av_frame_alloc()) && allocated;
  if (!allocated) return Refuse(problem, "cannot start its decoder", AVERROR(ENOMEM));
  decoder->frameCount_ = CountFrames(stream);
  decoder->durationMs_ = StreamDurationMs(stream, decoder->frameCount_);
  if (decoder->frameCount_ > 0) decoder->CheckFramesArePresent();
  return decoder;
}

// A file cut short still declares all its frames: counting its packets (without decoding, and
// no further than the declared count) tells at once, not only when playback gets there.
void VideoDecoder::CheckFramesArePresent() {
  int present = 0;
  while (present < frameCount_ && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) ++present;
    av_packet_unref(packet_);
  }
  if (present < frameCount_)
    problem_ = "the file holds " + std::to_string(present) + " of the " + std::to_string(frameCount_) +
               " frames it declares";
  Rewind();
}

VideoDecoder::~VideoDecoder() {
  sws_freeContext(scaler_);
  av_frame_free(&scratch_);
  for (AVFrame*& kept : kept_) av_frame_free(&kept);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

int VideoDecoder::SourceWidth() const { return format_->streams[stream_]->codecpar->width; }
int VideoDecoder::SourceHeight() const { return format_->streams[stream_]->codecpar->height; }

bool VideoDecoder::DecodeNext() {
  while (true) {
    const int received = avcodec_receive_frame(codec_, scratch_);
    if (received == 0) {
      ++decodedIndex_;
      AVFrame* slot = kept_[decodedIndex_ % kKeptFrames];
      av_frame_unref(slot);
      av_frame_move_ref(slot, scratch_);
      keptCount_ = std::min(keptCount_ + 1, kKeptFrames);
      return true;
    }
    if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) problem_ = "decoding: " + FfmpegReason(received);
    if (received != AVERROR(EAGAIN) || endOfInput_) return false;
    if (av_read_frame(format_, packet_) < 0) {
      endOfInput_ = true;
      avcodec_send_packet(codec_, nullptr);  // drain the frames the decoder still holds
      continue;
    }
    // A packet the decoder rejects is skipped: its frame is lost, the stream goes on.
    if (packet_->stream_index == stream_) {
      const int sent = avcodec_send_packet(codec_, packet_);
      if (sent < 0 && sent != AVERROR(EAGAIN)) problem_ = "damaged frame data skipped: " + FfmpegReason(sent);
    }
    av_packet_unref(packet_);
  }
}

bool VideoDecoder::Rewind() {
  const int sought = av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
  if (sought < 0) {
    problem_ = "cannot return to the first frame: " + FfmpegReason(sought);
    return false;
  }
  avcodec_flush_buffers(codec_);
  for (AVFrame* kept : kept_) av_frame_unref(kept);
  keptCount_ = 0;
  decodedIndex_ = -1;
  endOfInput_ = false;
  return true;
}

void VideoDecoder::ScaleInto(const AVFrame& frame, uint8_t* target) {
  scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height,
                                 static_cast<AVPixelFormat>(frame.format), targetWidth_, targetHeight_,
                                 AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return;
  // Writing from the last row up with a negative stride stores the picture bottom row first.
  const int rowBytes = targetWidth_ * 3;
  uint8_t* const rows[4] = {target + static_cast<ptrdiff_t>(targetHeight_ - 1) * rowBytes, nullptr, nullptr,
                            nullptr};
  const int strides[4] = {-rowBytes, 0, 0, 0};
  sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, rows, strides);
}

bool VideoDecoder::ReadFrame(int index, uint8_t* target) {
  if (index < 0) return false;
  if (index <= decodedIndex_ - keptCount_ && !Rewind()) return false;
  while (decodedIndex_ < index) {
    if (DecodeNext()) continue;
    // Past the declared end the stream owes no frame; short of it, the file lost some.
    if (problem_.empty() && index < frameCount_)
      problem_ = "the stream ends after " + std::to_string(decodedIndex_ + 1) + " of the " +
                 std::to_string(frameCount_) + " frames it declares";
    return false;
  }
  ScaleInto(*kept_[index % kKeptFrames], target);
  return true;
}

}  // namespace lumivane
