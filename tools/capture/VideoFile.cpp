/*
 * Writes a video file from bottom-up RGB pictures and float sound. Open creates the container,
 * adds the picture stream and then the sound stream, and starts the container only once both
 * exist. After that each picture is flipped, scaled and converted in one swscale pass and encoded
 * with its running number as timestamp, while sound goes to the SoundStream. Finish drains both
 * encoders before it ends the container, and the file gets its name as the last step.
 */
#include "capture/VideoFile.h"

#include "capture/PartChecksum.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumivane {
namespace {

// Encoders without a constant-quality mode get a bit rate from the picture size.
constexpr double kBitsPerPixel = 0.15;

// Where the format takes H.264, only libx264 will do: if it is absent this fails rather than
// falling back to another encoder. Other formats get the encoder of their default picture codec.
const AVCodec* FindVideoEncoder(const AVOutputFormat& format, std::string& problem) {
  if (avformat_query_codec(&format, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) == 1) {
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) problem = "FFmpeg has no libx264 encoder (H.264)";
    return x264;
  }
  const AVCodec* encoder = avcodec_find_encoder(format.video_codec);
  if (!encoder) problem = std::string("FFmpeg has no encoder for ") + avcodec_get_name(format.video_codec);
  return encoder;
}

// Takes YUV420P if offered, else the first format in the encoder's list that swscale can write, as
// the scaler has to produce it. A null list states no limits.
AVPixelFormat ChoosePixelFormat(const AVCodec& encoder) {
  if (!encoder.pix_fmts) return AV_PIX_FMT_YUV420P;
  for (const AVPixelFormat* format = encoder.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (*format == AV_PIX_FMT_YUV420P) return *format;
  for (const AVPixelFormat* format = encoder.pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (sws_isSupportedOutput(*format)) return *format;
  return AV_PIX_FMT_NONE;
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::Create(const VideoFileSettings& settings, std::string& error) {
  // The encoders' own banners are noise beside the tool's lines; failures are reported here.
  av_log_set_level(AV_LOG_ERROR);
  std::unique_ptr<VideoFile> file(new VideoFile(settings));
  if (!file->Open(error)) return nullptr;
  return file;
}

// The encoders go before output_, which is destroyed as a member after this body. After a failed
// Open some of these are still null, which the free functions accept.
VideoFile::~VideoFile() {
  sound_.reset();
  avcodec_free_context(&video_);
  av_frame_free(&picture_);
  sws_freeContext(scaler_);
}

bool VideoFile::Open(std::string& error) {
  output_ = OutputContainer::Create(settings_.path, error);
  if (!output_ || !OpenVideo(error)) return false;
  sound_ = SoundStream::Open(*output_, settings_.sampleRate, settings_.sound, error);
  // A null sound_ is a failure only if error was set, so error must be empty when Create is
  // called: old text in it would make a good file fail here.
  return error.empty() && output_->Start(settings_.tags, error);
}

bool VideoFile::OpenVideo(std::string& error) {
  const AVOutputFormat* codecFormat = output_->Format().oformat;
  // Only the choice of codec follows the other file's format; the stream still goes into this
  // file's own container, whose header flag is checked below.
  if (!settings_.codecFormatOf.empty() && !(codecFormat = VideoFormatFor(settings_.codecFormatOf, error)))
    return false;
  std::string problem;
  const AVCodec* encoder = FindVideoEncoder(*codecFormat, problem);
  if (!encoder) {
    error = output_->Failure(problem + " for the " + codecFormat->name + " format", 0);
    return false;
  }
  const AVPixelFormat pixelFormat = ChoosePixelFormat(*encoder);
  if (pixelFormat == AV_PIX_FMT_NONE) {
    error = output_->Failure(std::string("the ") + encoder->name + " encoder takes no picture format that can be made",
                             0);
    return false;
  }
  videoCodecName_ = encoder->name;
  video_ = avcodec_alloc_context3(encoder);
  video_->width = settings_.width;
  video_->height = settings_.height;
  video_->pix_fmt = pixelFormat;
  // One tick per picture, so a pts is a frame number.
  video_->time_base = AVRational{1, settings_.framesPerSecond};
  video_->framerate = AVRational{settings_.framesPerSecond, 1};
  // A key frame at least every two seconds, for example every 120 frames at 60 a second.
  video_->gop_size = settings_.framesPerSecond * 2;
  // swscale writes BT.601 studio range; sRGB primaries and transfer are BT.709's.
  video_->colorspace = AVCOL_SPC_SMPTE170M;
  video_->color_range = AVCOL_RANGE_MPEG;
  video_->color_primaries = AVCOL_PRI_BT709;
  video_->color_trc = AVCOL_TRC_IEC61966_2_1;
  if (output_->Format().oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Setting the option fails when the encoder has no "crf", and then a bit rate stands in:
  // 1920x1080 at 60 frames a second gives 0.15 * 1920 * 1080 * 60 = 18,662,400 bits a second.
  // Either must be set before the encoder opens.
  if (av_opt_set_int(video_->priv_data, "crf", settings_.quality, 0) < 0) {
    video_->bit_rate =
        static_cast<int64_t>(kBitsPerPixel * settings_.width * settings_.height * settings_.framesPerSecond);
  }
  if (const int opened = avcodec_open2(video_, encoder, nullptr); opened < 0) {
    error = output_->Failure(std::string("the ") + encoder->name + " encoder does not start", opened);
    return false;
  }
  videoStream_ = avformat_new_stream(&output_->Format(), nullptr);
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  // Has to follow avcodec_open2, which fills in the setup data that the container's header may
  // need.
  avcodec_parameters_from_context(videoStream_->codecpar, video_);

  picture_ = av_frame_alloc();
  picture_->format = pixelFormat;
  picture_->width = settings_.width;
  picture_->height = settings_.height;
  av_frame_get_buffer(picture_, 0);
  // Converts from RGB to the encoder's pixel format as well as scaling, so it is needed even when
  // both sizes are equal.
  scaler_ = sws_getContext(settings_.sourceWidth, settings_.sourceHeight, AV_PIX_FMT_RGB24, settings_.width,
                           settings_.height, pixelFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler_) {
    error = output_->Failure("cannot scale the pictures to the file's size", 0);
    return false;
  }
  return true;
}

bool VideoFile::AddPicture(const uint8_t* rgb, std::string& error) {
  // The encoder may still refer to the previous picture's buffer, for instance while it reorders
  // frames; writing into that would change a picture not yet encoded.
  if (av_frame_make_writable(picture_) < 0) {
    error = output_->Failure("out of memory", 0);
    return false;
  }
  // Read upwards from the last row: the file's pictures are top row first.
  const int stride = settings_.sourceWidth * 3;
  // For a 4x2 picture the stride is 12: reading starts at byte 12, the last row, and the stride of
  // -12 leads to byte 0 for the next. Rows must be tightly packed, without padding.
  const uint8_t* topRow[1] = {rgb + static_cast<size_t>(stride) * (settings_.sourceHeight - 1)};
  const int strides[1] = {-stride};
  sws_scale(scaler_, topRow, strides, 0, settings_.sourceHeight, picture_->data, picture_->linesize);
  // Each call moves time on by one frame, so a picture to be shown longer must be added again.
  picture_->pts = picturesWritten_++;
  return output_->Encode(video_, videoStream_, picture_, error);
}

// Succeeds without doing anything when the container holds no sound, so callers need not ask
// first.
bool VideoFile::AddSound(const float* samples, int frames, std::string& error) {
  return !sound_ || sound_->Add(samples, frames, error);
}

// Each step needs the one before. The encoders still hold packets that belong in the file before
// End, the checksum is appended once the container has been ended, and Commit comes last so that a
// failure anywhere leaves no file under the final name.
bool VideoFile::Finish(std::string& error) {
  if (!output_->Encode(video_, videoStream_, nullptr, error)) return false;
  if (sound_ && !sound_->Finish(error)) return false;
  return output_->End(error) && (!settings_.checksum || AppendPartChecksum(output_->WritingPath(), error)) &&
         output_->Commit(error);
}

}  // namespace lumivane
