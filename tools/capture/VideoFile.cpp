/*
 * Encodes pictures and sound into a container through FFmpeg. Create opens the picture encoder,
 * the sound encoder if the container has one, and last the output with its header. AddPicture and
 * AddSound convert their input into reused frames and hand them to Encode, which writes the
 * packets that come back. Time is kept by counting pictures and samples, so input must arrive in
 * order and without gaps. Finish drains both encoders, ends and closes the file and has it
 * renamed; without that, the temporary file is removed on destruction.
 */
#include "capture/VideoFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumivane {
namespace {

constexpr int kChannels = 2;
constexpr int64_t kAudioBitRate = 192000;
// Encoders without a constant-quality mode get a bit rate from the picture size.
constexpr double kBitsPerPixel = 0.15;
// Stretches of sound given to encoders that take any frame size.
constexpr int kVariableAudioFrame = 1024;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const AVCodec* FindVideoEncoder(const AVOutputFormat& format, std::string& problem) {
  // The query gives 1 only when the container is known to take the codec; 0 and negative answers
  // both fall through to the container's default. libx264 is asked for by name because a lookup by
  // codec id could return another H.264 encoder.
  if (avformat_query_codec(&format, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) == 1) {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) problem = "FFmpeg has no libx264 encoder (H.264)";
    return x264;
  }
  const AVCodec* encoder = avcodec_find_encoder(format.video_codec);
  if (!encoder) problem = std::string("FFmpeg has no encoder for ") + avcodec_get_name(format.video_codec);
  return encoder;
}

// Null without a problem when the container holds no sound.
const AVCodec* FindAudioEncoder(const AVOutputFormat& format, std::string& problem) {
  const AVCodecID id =
      avformat_query_codec(&format, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) == 1 ? AV_CODEC_ID_AAC : format.audio_codec;
  // Returning before problem is set is what lets OpenAudio tell a silent container from an encoder
  // that is lacking.
  if (id == AV_CODEC_ID_NONE) return nullptr;
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (!encoder) problem = std::string("FFmpeg has no encoder for ") + avcodec_get_name(id);
  return encoder;
}

// Takes yuv420p wherever it stands in the encoder's list, else the first listed format swscale can
// write. An encoder without a list is given yuv420p, and avcodec_open2 has the last word.
AVPixelFormat ChoosePixelFormat(const AVCodec& encoder) {
  if (!encoder.pix_fmts) return AV_PIX_FMT_YUV420P;
  for (const AVPixelFormat* format = encoder.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (*format == AV_PIX_FMT_YUV420P) return *format;
  for (const AVPixelFormat* format = encoder.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (sws_isSupportedOutput(*format)) return *format;
  return AV_PIX_FMT_NONE;
}

// The order of kConvertible decides, not the encoder's: one that lists s16 before fltp still gets
// fltp. Float comes first because it needs no rounding. Every entry needs a matching case in
// ConvertInto.
AVSampleFormat ChooseSampleFormat(const AVCodec& encoder) {
  static const AVSampleFormat kConvertible[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT,  AV_SAMPLE_FMT_S16P,
                                                AV_SAMPLE_FMT_S16,  AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32};
  if (!encoder.sample_fmts) return AV_SAMPLE_FMT_FLT;
  for (AVSampleFormat wanted : kConvertible)
    for (const AVSampleFormat* format = encoder.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
      if (*format == wanted) return wanted;
  return AV_SAMPLE_FMT_NONE;
}

bool TakesSampleRate(const AVCodec& encoder, int rate) {
  // A null list means the encoder declares no restriction; a list ends with 0.
  if (!encoder.supported_samplerates) return true;
  for (const int* supported = encoder.supported_samplerates; *supported != 0; ++supported)
    if (*supported == rate) return true;
  return false;
}

bool TakesStereo(const AVCodec& encoder) {
  if (!encoder.ch_layouts) return true;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // The list ends with a zeroed layout, hence the test for no channels.
  for (const AVChannelLayout* layout = encoder.ch_layouts; layout->nb_channels != 0; ++layout)
    if (av_channel_layout_compare(layout, &stereo) == 0) return true;
  return false;
}

template <typename Sample>
Sample Quantized(float value) {
  // Full scale is the same both ways: for int16, 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
  // 16384. The scale is a double because a float would round the int32 maximum up to 2^31, which
  // no longer fits.
  constexpr double kScale = static_cast<double>(std::numeric_limits<Sample>::max());
  return static_cast<Sample>(std::lround(std::clamp(value, -1.0f, 1.0f) * kScale));
}

// Planar formats have one buffer per channel, packed ones a single interleaved buffer. Sample 3 of
// channel 1 is read from interleaved[7] and goes to data[1][3] or data[0][7]. Float samples pass
// through unclamped.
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
  // Reducing the format to its packed twin lets three cases serve six formats; planar carries the
  // difference.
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

VideoFile::VideoFile(const VideoFileSettings& settings) : settings_(settings), file_(settings.path) {}

std::unique_ptr<VideoFile> VideoFile::Create(const VideoFileSettings& settings, std::string& error) {
  // The encoders' own banners are noise beside the tool's lines; failures are reported here.
  av_log_set_level(AV_LOG_ERROR);
  // The constructor is private, so make_unique cannot reach it. When Open fails halfway, the
  // destructor frees whatever was set up by then.
  std::unique_ptr<VideoFile> file(new VideoFile(settings));
  if (!file->Open(error)) return nullptr;
  return file;
}

// The output is closed first, since freeing the format context does not close it. file_ is
// destroyed after this body, so the temporary file is already closed when it is removed. After
// Finish has closed the output, pb is null and the close is skipped.
VideoFile::~VideoFile() {
  if (format_ && format_->pb) avio_closep(&format_->pb);
  avformat_free_context(format_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
  if (pendingSound_) av_audio_fifo_free(pendingSound_);
  sws_freeContext(scaler_);
}

// Only a negative code adds FFmpeg's own text; callers pass 0 when the message says it all.
std::string VideoFile::Failure(const std::string& what, int code) const {
  return settings_.path.string() + ": " + what + (code < 0 ? ": " + ErrorText(code) : std::string());
}

bool VideoFile::Open(std::string& error) {
  const std::string name = settings_.path.string();
  const AVOutputFormat* container = av_guess_format(nullptr, name.c_str(), nullptr);
  const std::string extension = settings_.path.extension().string();
  if (!container) {
    error = name + ": unknown video file extension \"" + extension +
            "\" (FFmpeg has no format for it; .mp4, .mkv, .mov and .webm are)";
    return false;
  }
  // Sound formats name a picture codec for cover art only.
  const bool soundFormat = container->mime_type && std::string(container->mime_type).rfind("audio/", 0) == 0;
  if (container->video_codec == AV_CODEC_ID_NONE || soundFormat) {
    error = name + ": the " + container->name + " format (\"" + extension + "\") holds no video";
    return false;
  }
  // The container is passed explicitly because the name being written ends in ".part", which tells
  // FFmpeg nothing about the format.
  const int allocated = avformat_alloc_output_context2(&format_, container, nullptr, file_.WritingPath().c_str());
  if (allocated < 0) {
    error = Failure("cannot set up the " + std::string(container->name) + " format", allocated);
    return false;
  }
  packet_ = av_packet_alloc();
  // The output comes last: its header describes the streams the first two calls add, and nothing
  // is created on disk when an encoder is refused.
  return OpenVideo(error) && OpenAudio(error) && OpenOutput(error);
}

bool VideoFile::OpenVideo(std::string& error) {
  std::string problem;
  const AVCodec* encoder = FindVideoEncoder(*format_->oformat, problem);
  if (!encoder) {
    error = Failure(problem + " for the " + format_->oformat->name + " format", 0);
    return false;
  }
  const AVPixelFormat pixelFormat = ChoosePixelFormat(*encoder);
  if (pixelFormat == AV_PIX_FMT_NONE) {
    error = Failure(std::string("the ") + encoder->name + " encoder takes no picture format that can be made", 0);
    return false;
  }
  videoCodecName_ = encoder->name;
  video_ = avcodec_alloc_context3(encoder);
  video_->width = settings_.width;
  video_->height = settings_.height;
  video_->pix_fmt = pixelFormat;
  // One tick is one frame, so a picture's pts is simply its number: picture 90 at 60 frames/s
  // plays at 1.5 s.
  video_->time_base = AVRational{1, settings_.framesPerSecond};
  video_->framerate = AVRational{settings_.framesPerSecond, 1};
  // At most two seconds between key frames, which bounds how far a player must decode after a
  // seek.
  video_->gop_size = settings_.framesPerSecond * 2;
  // swscale writes BT.601 studio range; sRGB primaries and transfer are BT.709's.
  video_->colorspace = AVCOL_SPC_SMPTE170M;
  video_->color_range = AVCOL_RANGE_MPEG;
  video_->color_primaries = AVCOL_PRI_BT709;
  video_->color_trc = AVCOL_TRC_IEC61966_2_1;
  // Such containers keep the codec's headers once in the file header instead of in the stream. The
  // flag has to be set before the encoder is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Setting the option fails for encoders that have no "crf", and that failure selects the bit
  // rate. 1920x1080 at 60 frames/s then gets about 18.7 Mbit/s.
  if (av_opt_set_int(video_->priv_data, "crf", settings_.quality, 0) < 0) {
    video_->bit_rate =
        static_cast<int64_t>(kBitsPerPixel * settings_.width * settings_.height * settings_.framesPerSecond);
  }
  if (const int opened = avcodec_open2(video_, encoder, nullptr); opened < 0) {
    error = Failure(std::string("the ") + encoder->name + " encoder does not start", opened);
    return false;
  }
  // The stream is made after the encoder is open, because opening fills in the codec headers that
  // are copied into codecpar.
  videoStream_ = avformat_new_stream(format_, nullptr);
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  avcodec_parameters_from_context(videoStream_->codecpar, video_);

  picture_ = av_frame_alloc();
  picture_->format = pixelFormat;
  picture_->width = settings_.width;
  picture_->height = settings_.height;
  av_frame_get_buffer(picture_, 0);
  scaler_ = sws_getContext(settings_.sourceWidth, settings_.sourceHeight, AV_PIX_FMT_RGB24, settings_.width,
                           settings_.height, pixelFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler_) {
    error = Failure("cannot scale the pictures to the file's size", 0);
    return false;
  }
  return true;
}

bool VideoFile::OpenAudio(std::string& error) {
  std::string problem;
  const AVCodec* encoder = FindAudioEncoder(*format_->oformat, problem);
  if (!encoder) {
    // audio_ stays null from here on; HasSound, AddSound and Finish all go by that.
    if (problem.empty()) return true;  // a silent format
    error = Failure(problem + " for the " + format_->oformat->name + " format", 0);
    return false;
  }
  const AVSampleFormat sampleFormat = ChooseSampleFormat(*encoder);
  if (sampleFormat == AV_SAMPLE_FMT_NONE || !TakesSampleRate(*encoder, settings_.sampleRate) ||
      !TakesStereo(*encoder)) {
    error = Failure(std::string("the ") + encoder->name + " encoder does not take " +
                        std::to_string(settings_.sampleRate) + " Hz stereo sound",
                    0);
    return false;
  }
  audioCodecName_ = encoder->name;
  audio_ = avcodec_alloc_context3(encoder);
  audio_->sample_fmt = sampleFormat;
  audio_->sample_rate = settings_.sampleRate;
  audio_->time_base = AVRational{1, settings_.sampleRate};
  audio_->bit_rate = kAudioBitRate;
  av_channel_layout_default(&audio_->ch_layout, kChannels);
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int opened = avcodec_open2(audio_, encoder, nullptr); opened < 0) {
    error = Failure(std::string("the ") + encoder->name + " encoder does not start", opened);
    return false;
  }
  audioStream_ = avformat_new_stream(format_, nullptr);
  audioStream_->time_base = audio_->time_base;
  avcodec_parameters_from_context(audioStream_->codecpar, audio_);

  // frame_size is known only once the encoder is open; 0 means it takes any number of samples.
  const bool anySize = audio_->frame_size == 0 || (encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
  sound_ = av_frame_alloc();
  sound_->format = sampleFormat;
  sound_->sample_rate = settings_.sampleRate;
  // This is also the chunk size that EncodeAudioFrames reads back on each call.
  sound_->nb_samples = anySize ? kVariableAudioFrame : audio_->frame_size;
  av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
  av_frame_get_buffer(sound_, 0);
  // Room for four frames to begin with; the FIFO grows when more is written.
  pendingSound_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, kChannels, sound_->nb_samples * 4);
  return true;
}

bool VideoFile::OpenOutput(std::string& error) {
  if (const int opened = avio_open(&format_->pb, file_.WritingPath().c_str(), AVIO_FLAG_WRITE); opened < 0) {
    error = Failure("cannot be written (" + file_.WritingPath().string() + ")", opened);
    return false;
  }
  // Writing the header may change the time base of the streams, so the values set earlier are only
  // requests. Encode must read stream->time_base afterwards.
  if (const int written = avformat_write_header(format_, nullptr); written < 0) {
    error = Failure("cannot start the file", written);
    return false;
  }
  return true;
}

bool VideoFile::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
  if (const int sent = avcodec_send_frame(codec, frame); sent < 0) {
    error = Failure(std::string("the ") + codec->codec->name + " encoder failed", sent);
    return false;
  }
  // One frame may yield no packet or several. EAGAIN means the encoder wants more input, EOF that
  // it is drained after a null frame. Emptying it every time keeps the next send from being
  // refused.
  while (true) {
    const int received = avcodec_receive_packet(codec, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) {
      error = Failure(std::string("the ") + codec->codec->name + " encoder failed", received);
      return false;
    }
    // From encoder ticks to the container's: at 60 frames/s, tick 90 becomes 1500 in a stream
    // counted in milliseconds.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // Packets are held back as needed to put both streams in decoding order. The call takes over
    // the packet's data and leaves packet_ blank, ready for the next round.
    if (const int written = av_interleaved_write_frame(format_, packet_); written < 0) {
      error = Failure("cannot be written", written);
      return false;
    }
  }
}

bool VideoFile::AddPicture(const uint8_t* rgb, std::string& error) {
  // The encoder may still hold a reference to the previous picture's buffer; writing into it would
  // change a frame not yet encoded. This gives picture_ its own buffer when the old one is shared.
  if (av_frame_make_writable(picture_) < 0) {
    error = Failure("out of memory", 0);
    return false;
  }
  // Read upwards from the last row: the file's pictures are top row first.
  const int stride = settings_.sourceWidth * 3;
  // For an 800x800 source the stride is 2400, so reading starts at byte 1917600 and steps by
  // -2400. Rows must be packed without padding. The cast comes before the product so that it is
  // not computed in int.
  const uint8_t* topRow[1] = {rgb + static_cast<size_t>(stride) * (settings_.sourceHeight - 1)};
  const int strides[1] = {-stride};
  sws_scale(scaler_, topRow, strides, 0, settings_.sourceHeight, picture_->data, picture_->linesize);
  picture_->pts = picturesWritten_++;
  return Encode(video_, videoStream_, picture_, error);
}

bool VideoFile::AddSound(const float* samples, int frames, std::string& error) {
  // Callers may pass sound even when the container holds none; it is dropped.
  if (!audio_) return true;
  // The FIFO's interface takes non-const pointers but only reads here. Interleaved sound counts as
  // a single plane, and frames counts stereo pairs, not floats.
  void* planes[1] = {const_cast<float*>(samples)};
  if (av_audio_fifo_write(pendingSound_, planes, frames) < frames) {
    error = Failure("out of memory", 0);
    return false;
  }
  return EncodeAudioFrames(false, error);
}

// Cuts the waiting sound into frames of the encoder's size. With 2500 samples waiting and a size
// of 1024, two frames are encoded and 452 samples stay for the next call; with flush those go out
// as well.
bool VideoFile::EncodeAudioFrames(bool flush, std::string& error) {
  const int frameSize = sound_->nb_samples;
  std::vector<float> chunk(static_cast<size_t>(frameSize) * kChannels);
  while (av_audio_fifo_size(pendingSound_) >= frameSize || (flush && av_audio_fifo_size(pendingSound_) > 0)) {
    const int count = std::min(frameSize, av_audio_fifo_size(pendingSound_));
    // Clears the previous chunk, so whatever lies beyond a short read is silence.
    std::fill(chunk.begin(), chunk.end(), 0.0f);
    void* planes[1] = {chunk.data()};
    av_audio_fifo_read(pendingSound_, planes, count);
    if (av_frame_make_writable(sound_) < 0) {
      error = Failure("out of memory", 0);
      return false;
    }
    // The last stretch is shorter where the encoder allows it, else padded with silence.
    const bool shortLast =
        audio_->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // Only a flush can get here with fewer than frameSize samples: 452 left over are sent as 452,
    // or as 1024 with 572 of silence.
    sound_->nb_samples = shortLast ? count : frameSize;
    ConvertInto(chunk.data(), sound_->nb_samples, *sound_);
    // The time base is one sample, so the running count is the timestamp; padding counts too.
    sound_->pts = samplesWritten_;
    samplesWritten_ += sound_->nb_samples;
    const bool encoded = Encode(audio_, audioStream_, sound_, error);
    // Put back before the error check, since the next call takes its chunk size from here.
    sound_->nb_samples = frameSize;
    if (!encoded) return false;
  }
  return true;
}

// Call it once, after the last picture and sound: a drained encoder accepts no further frames. The
// sound still in the FIFO has to be encoded before the null frame ends that stream.
bool VideoFile::Finish(std::string& error) {
  if (!Encode(video_, videoStream_, nullptr, error)) return false;
  if (audio_ && !(EncodeAudioFrames(true, error) && Encode(audio_, audioStream_, nullptr, error))) return false;
  // Also writes out the packets still held back for interleaving.
  if (const int written = av_write_trailer(format_); written < 0) {
    error = Failure("cannot end the file", written);
    return false;
  }
  // Closing flushes buffered data, so a late write error shows up here and stops the rename. It
  // also clears pb, which keeps the destructor from closing it again.
  if (const int closed = avio_closep(&format_->pb); closed < 0) {
    error = Failure("cannot be written", closed);
    return false;
  }
  return file_.Commit(error);
}

}  // namespace lumivane
