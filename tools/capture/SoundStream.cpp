/*
 * Turns interleaved stereo float sound into packets of an output container. Open picks an encoder
 * the container accepts and sets it up. Add then queues stretches of any length in a FIFO, and
 * EncodeFrames cuts them into frames of the encoder's size, converts the samples and hands each
 * frame to the container. Timestamps come from a running sample count, so stretches must be added
 * in playing order. Finish pads or shortens the remainder and drains the encoder, so it comes
 * last, before the container is ended.
 */
#include "capture/SoundStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
}

namespace lumivane {
namespace {

constexpr int kChannels = 2;
constexpr int64_t kAudioBitRate = 192000;
// Stretches of sound given to encoders that take any frame size.
constexpr int kVariableAudioFrame = 1024;

// Null without a problem when the container holds no sound.
const AVCodec* FindEncoder(const AVOutputFormat& format, SoundStream::Samples samples, std::string& problem) {
  AVCodecID id = format.audio_codec;
  // Float sound overrides whatever codec the container would default to. Otherwise AAC wins over
  // that default, but only on a definite yes (1); the query can also answer with a negative value
  // for "not known".
  if (samples == SoundStream::Samples::kFloat) {
    id = AV_CODEC_ID_PCM_F32LE;
  } else if (avformat_query_codec(&format, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) == 1) {
    id = AV_CODEC_ID_AAC;
  }
  // The problem stays empty here, which is how Open tells a container without sound from a missing
  // encoder.
  if (id == AV_CODEC_ID_NONE) return nullptr;
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (!encoder) problem = std::string("FFmpeg has no encoder for ") + avcodec_get_name(id);
  return encoder;
}

// The order of the list decides, not the encoder's own: an encoder offering S16 and FLTP gets
// FLTP. Every format listed must have a case in ConvertInto.
AVSampleFormat ChooseSampleFormat(const AVCodec& encoder) {
  static const AVSampleFormat kConvertible[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT,  AV_SAMPLE_FMT_S16P,
                                                AV_SAMPLE_FMT_S16,  AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32};
  if (!encoder.sample_fmts) return AV_SAMPLE_FMT_FLT;
  for (AVSampleFormat wanted : kConvertible)
    for (const AVSampleFormat* format = encoder.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
      if (*format == wanted) return wanted;
  return AV_SAMPLE_FMT_NONE;
}

// A null list means the encoder states no limits; otherwise the list ends with a 0.
bool TakesSampleRate(const AVCodec& encoder, int rate) {
  if (!encoder.supported_samplerates) return true;
  for (const int* supported = encoder.supported_samplerates; *supported != 0; ++supported)
    if (*supported == rate) return true;
  return false;
}

// The list ends with a zeroed layout, hence the test on nb_channels. A compare result of 0 means
// equal layouts.
bool TakesStereo(const AVCodec& encoder) {
  if (!encoder.ch_layouts) return true;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  for (const AVChannelLayout* layout = encoder.ch_layouts; layout->nb_channels != 0; ++layout)
    if (av_channel_layout_compare(layout, &stereo) == 0) return true;
  return false;
}

// Scales by the type's largest value on both sides, so for 16 bits 1.0 becomes 32767, -1.0 becomes
// -32767 and 0.5 (16383.5) rounds to 16384. The clamp keeps louder samples from overflowing. The
// scale is a double because a float cannot hold 2147483647 and would round it up past the 32-bit
// range.
template <typename Sample>
Sample Quantized(float value) {
  constexpr double kScale = static_cast<double>(std::numeric_limits<Sample>::max());
  return static_cast<Sample>(std::lround(std::clamp(value, -1.0f, 1.0f) * kScale));
}

// Planar frames keep one array per channel, packed ones alternate the channels in data[0]: the
// right sample of frame 3 goes to data[1][3] or to data[0][7]. Float samples pass unclamped.
template <typename Sample>
void Store(const float* interleaved, int frames, AVFrame& frame, bool planar) {
  for (int i = 0; i < frames; ++i) {
    for (int channel = 0; channel < kChannels; ++channel) {
      const float value = interleaved[i * kChannels + channel];
      Sample converted;
      if constexpr (std::is_floating_point_v<Sample>) {
        converted = value;
      } else {
        converted = Quantized<Sample>(value);
      }
      if (planar) {
        reinterpret_cast<Sample*>(frame.data[channel])[i] = converted;
      } else {
        reinterpret_cast<Sample*>(frame.data[0])[i * kChannels + channel] = converted;
      }
    }
  }
}

// Interleaved float samples into the encoder's sample format.
void ConvertInto(const float* interleaved, int frames, AVFrame& frame) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  // The packed form of the format leaves one case per sample type; the planar flag carries the
  // rest.
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
      Store<float>(interleaved, frames, frame, planar);
      break;
    case AV_SAMPLE_FMT_S16:
      Store<int16_t>(interleaved, frames, frame, planar);
      break;
    case AV_SAMPLE_FMT_S32:
      Store<int32_t>(interleaved, frames, frame, planar);
      break;
    default:
      break;  // ChooseSampleFormat offers no other
  }
}

}  // namespace

std::unique_ptr<SoundStream> SoundStream::Open(OutputContainer& output, int sampleRate, Samples samples,
                                               std::string& error) {
  std::string problem;
  const AVCodec* encoder = FindEncoder(*output.Format().oformat, samples, problem);
  if (!encoder) {
    // Error is left untouched when the container simply holds no sound; the caller relies on that
    // to tell the two null results apart.
    if (!problem.empty()) error = output.Failure(problem + " for the " + output.Format().oformat->name + " format", 0);
    return nullptr;
  }
  // Held by the pointer before the encoder opens, so a failure halfway is cleaned up by the
  // destructor.
  std::unique_ptr<SoundStream> stream(new SoundStream(output));
  if (!stream->OpenEncoder(*encoder, sampleRate, error)) return nullptr;
  return stream;
}

// Also runs after a failed OpenEncoder, when some members are still null. stream_ is not freed
// here: it belongs to the container's format context.
SoundStream::~SoundStream() {
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  if (pending_) av_audio_fifo_free(pending_);
}

bool SoundStream::OpenEncoder(const AVCodec& encoder, int sampleRate, std::string& error) {
  const AVSampleFormat sampleFormat = ChooseSampleFormat(encoder);
  if (sampleFormat == AV_SAMPLE_FMT_NONE || !TakesSampleRate(encoder, sampleRate) || !TakesStereo(encoder)) {
    error = output_.Failure(std::string("the ") + encoder.name + " encoder does not take " +
                                std::to_string(sampleRate) + " Hz stereo sound",
                            0);
    return false;
  }
  codecName_ = encoder.name;
  codec_ = avcodec_alloc_context3(&encoder);
  codec_->sample_fmt = sampleFormat;
  codec_->sample_rate = sampleRate;
  // One tick per sample, so a frame's pts is simply the number of samples before it.
  codec_->time_base = AVRational{1, sampleRate};
  codec_->bit_rate = kAudioBitRate;
  av_channel_layout_default(&codec_->ch_layout, kChannels);
  AVFormatContext& format = output_.Format();
  // Such containers keep the codec's setup data in their header instead of in the packets. The
  // encoder has to know before it is opened.
  if (format.oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int opened = avcodec_open2(codec_, &encoder, nullptr); opened < 0) {
    error = output_.Failure(std::string("the ") + encoder.name + " encoder does not start", opened);
    return false;
  }
  stream_ = avformat_new_stream(&format, nullptr);
  stream_->time_base = codec_->time_base;
  // Copied after the open, since only then does the context hold the encoder's setup data and
  // final values.
  avcodec_parameters_from_context(stream_->codecpar, codec_);

  // The frame size is known only once the encoder is open; 0 means it sets none, as with PCM.
  const bool anySize = codec_->frame_size == 0 || (encoder.capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
  frame_ = av_frame_alloc();
  frame_->format = sampleFormat;
  frame_->sample_rate = sampleRate;
  frame_->nb_samples = anySize ? kVariableAudioFrame : codec_->frame_size;
  av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
  // Allocates by the format, sample count and channel layout set above, so it must follow them.
  av_frame_get_buffer(frame_, 0);
  // Room for four frames to start with; the FIFO grows by itself when a write needs more.
  pending_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, kChannels, frame_->nb_samples * 4);
  return true;
}

// A frame here is one sample for each channel. What does not fill an encoder frame waits for the
// next call: with a size of 1024, a first stretch of 800 encodes nothing, and a second one makes
// 1600, of which 1024 are encoded and 576 stay.
bool SoundStream::Add(const float* samples, int frames, std::string& error) {
  // Packed samples take a single plane. The cast only satisfies the FIFO's signature; the write
  // copies from the samples.
  void* planes[1] = {const_cast<float*>(samples)};
  if (av_audio_fifo_write(pending_, planes, frames) < frames) {
    error = output_.Failure("out of memory", 0);
    return false;
  }
  return EncodeFrames(false, error);
}

// Without flush only full frames leave the FIFO; with it the loop goes on until the FIFO is empty,
// so at most the last frame is short.
bool SoundStream::EncodeFrames(bool flush, std::string& error) {
  const int frameSize = frame_->nb_samples;
  std::vector<float> chunk(static_cast<size_t>(frameSize) * kChannels);
  while (av_audio_fifo_size(pending_) >= frameSize || (flush && av_audio_fifo_size(pending_) > 0)) {
    const int count = std::min(frameSize, av_audio_fifo_size(pending_));
    // Cleared every time, so that a short read is followed by silence and not by samples of the
    // previous chunk.
    std::fill(chunk.begin(), chunk.end(), 0.0f);
    void* planes[1] = {chunk.data()};
    av_audio_fifo_read(pending_, planes, count);
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(frame_) < 0) {
      error = output_.Failure("out of memory", 0);
      return false;
    }
    // The last stretch is shorter where the encoder allows it, else padded with silence.
    const bool shortLast =
        codec_->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // With 300 samples left and a size of 1024, the frame has either 300 samples or 1024, the last
    // 724 silent. Padding counts in samplesWritten_ too.
    frame_->nb_samples = shortLast ? count : frameSize;
    ConvertInto(chunk.data(), frame_->nb_samples, *frame_);
    frame_->pts = samplesWritten_;
    samplesWritten_ += frame_->nb_samples;
    const bool encoded = output_.Encode(codec_, stream_, frame_, error);
    // Restored before the result is looked at, because the next call takes its frame size from
    // this field.
    frame_->nb_samples = frameSize;
    if (!encoded) return false;
  }
  return true;
}

// The null frame tells the encoder to give out the packets it still holds. It accepts no more
// sound after that, so Add must not follow.
bool SoundStream::Finish(std::string& error) {
  return EncodeFrames(true, error) && output_.Encode(codec_, stream_, nullptr, error);
}

}  // namespace lumivane
