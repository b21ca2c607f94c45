#include "support/RecordedMedia.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace lumivane::test {
namespace {

// swscale's vector code may write a little past the last row.
constexpr size_t kScalerSlack = 64;

struct Decoder {
  AVCodecContext* codec = nullptr;
  ~Decoder() { avcodec_free_context(&codec); }
};

bool OpenDecoder(const AVStream& stream, Decoder& decoder) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return false;
  decoder.codec = avcodec_alloc_context3(codec);
  return avcodec_parameters_to_context(decoder.codec, stream.codecpar) >= 0 &&
         avcodec_open2(decoder.codec, codec, nullptr) >= 0;
}

void KeepPicture(const AVFrame& frame, RecordedMedia& media) {
  SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                                      frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
  const size_t size = static_cast<size_t>(frame.width) * frame.height * 3;
  std::vector<uint8_t> rgb(size + kScalerSlack);
  uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {frame.width * 3};
  sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  sws_freeContext(scaler);
  rgb.resize(size);
  media.pictures.push_back(std::move(rgb));
}

void KeepSound(const AVFrame& frame, RecordedMedia& media) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const int channels = frame.ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  if (av_get_packed_sample_fmt(format) != AV_SAMPLE_FMT_FLT) {
    ADD_FAILURE() << "sound decoded as " << av_get_sample_fmt_name(format) << ", not float";
    return;
  }
  for (int i = 0; i < frame.nb_samples; ++i)
    for (int channel = 0; channel < channels; ++channel)
      media.samples.push_back(planar ? reinterpret_cast<const float*>(frame.data[channel])[i]
                                     : reinterpret_cast<const float*>(frame.data[0])[i * channels + channel]);
}

// Sends a packet (null: the end) and keeps every frame the decoder returns.
void Decode(Decoder& decoder, const AVPacket* packet, AVFrame& frame, RecordedMedia& media) {
  if (avcodec_send_packet(decoder.codec, packet) < 0) return;
  while (avcodec_receive_frame(decoder.codec, &frame) >= 0) {
    if (decoder.codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      KeepPicture(frame, media);
    } else {
      KeepSound(frame, media);
    }
    av_frame_unref(&frame);
  }
}

}  // namespace

std::vector<float> RecordedMedia::Channel(int channel) const {
  std::vector<float> one;
  for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += static_cast<size_t>(channels))
    one.push_back(samples[i]);
  return one;
}

RecordedMedia ReadRecordedMedia(const std::string& path) {
  RecordedMedia media;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "FFmpeg cannot open " << path;
    return media;
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closer(
      format, [](AVFormatContext* f) { avformat_close_input(&f); });
  avformat_find_stream_info(format, nullptr);
  const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  Decoder video, audio;
  if (videoIndex >= 0 && OpenDecoder(*format->streams[videoIndex], video)) {
    const AVStream& stream = *format->streams[videoIndex];
    media.videoCodec = avcodec_get_name(stream.codecpar->codec_id);
    media.pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream.codecpar->format));
    media.width = stream.codecpar->width;
    media.height = stream.codecpar->height;
    media.rateNumerator = stream.avg_frame_rate.num;
    media.rateDenominator = stream.avg_frame_rate.den;
  }
  if (audioIndex >= 0 && OpenDecoder(*format->streams[audioIndex], audio)) {
    const AVStream& stream = *format->streams[audioIndex];
    media.audioCodec = avcodec_get_name(stream.codecpar->codec_id);
    media.sampleRate = stream.codecpar->sample_rate;
    media.channels = stream.codecpar->ch_layout.nb_channels;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == videoIndex && video.codec) Decode(video, packet, *frame, media);
    if (packet->stream_index == audioIndex && audio.codec) Decode(audio, packet, *frame, media);
    av_packet_unref(packet);
  }
  if (video.codec) Decode(video, nullptr, *frame, media);
  if (audio.codec) Decode(audio, nullptr, *frame, media);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return media;
}

}  // namespace lumivane::test
