/*
 * Wraps an FFmpeg muxer that writes to a temporary file name. Create picks the format from the
 * final name's extension, the caller adds streams through Format(), and Start writes the header.
 * Encode then drains an encoder's packets into Write, End writes the trailer and closes the file,
 * and Commit renames it. The calls have to come in that order. Failures are returned as text that
 * begins with the final path.
 */
#include "capture/OutputContainer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace lumivane {

std::string FfmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const AVOutputFormat* VideoFormatFor(const std::filesystem::path& path, std::string& error) {
  const std::string name = path.string();
  const AVOutputFormat* container = av_guess_format(nullptr, name.c_str(), nullptr);
  const std::string extension = path.extension().string();
  if (!container) {
    error = name + ": unknown video file extension \"" + extension +
            "\" (FFmpeg has no format for it; .mp4, .mkv, .mov and .webm are)";
    return nullptr;
  }
  // Sound formats name a picture codec for cover art only.
  const bool soundFormat = container->mime_type && std::string(container->mime_type).rfind("audio/", 0) == 0;
  // For example, .mp3 has a picture codec for covers but an audio/ MIME type, so the codec test
  // alone would let it through.
  if (container->video_codec == AV_CODEC_ID_NONE || soundFormat) {
    error = name + ": the " + container->name + " format (\"" + extension + "\") holds no video";
    return nullptr;
  }
  return container;
}

std::unique_ptr<OutputContainer> OutputContainer::Create(const std::filesystem::path& path, std::string& error) {
  const AVOutputFormat* container = VideoFormatFor(path, error);
  if (!container) return nullptr;
  std::unique_ptr<OutputContainer> output(new OutputContainer(path));
  // The format is passed explicitly, so the temporary name's ending plays no part in choosing it.
  const int allocated =
      avformat_alloc_output_context2(&output->format_, container, nullptr, output->file_.WritingPath().c_str());
  if (allocated < 0) {
    error = output->Failure("cannot set up the " + std::string(container->name) + " format", allocated);
    return nullptr;
  }
  output->packet_ = av_packet_alloc();
  return output;
}

OutputContainer::~OutputContainer() {
  // avformat_free_context does not close the file, so that comes first. After a successful End, pb
  // is already null and this is skipped.
  if (format_ && format_->pb) avio_closep(&format_->pb);
  avformat_free_context(format_);
  av_packet_free(&packet_);
}

std::string OutputContainer::Failure(const std::string& what, int code) const {
  return file_.FinalPath().string() + ": " + what + (code < 0 ? ": " + FfmpegErrorText(code) : std::string());
}

bool OutputContainer::Start(const std::map<std::string, std::string>& tags, std::string& error) {
  for (const auto& [name, value] : tags) av_dict_set(&format_->metadata, name.c_str(), value.c_str(), 0);
  if (const int opened = avio_open(&format_->pb, file_.WritingPath().c_str(), AVIO_FLAG_WRITE); opened < 0) {
    error = Failure("cannot be written (" + file_.WritingPath().string() + ")", opened);
    return false;
  }
  // Streams and metadata must be complete by now. The muxer may also change a stream's time base
  // here, which is why Encode converts timestamps for each packet.
  if (const int written = avformat_write_header(format_, nullptr); written < 0) {
    error = Failure("cannot start the file", written);
    return false;
  }
  return true;
}

bool OutputContainer::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
  if (const int sent = avcodec_send_frame(codec, frame); sent < 0) {
    error = Failure(std::string("the ") + codec->codec->name + " encoder failed", sent);
    return false;
  }
  while (true) {
    const int received = avcodec_receive_packet(codec, packet_);
    // EAGAIN means the encoder wants more frames before it gives another packet, and EOF that it
    // is drained after a null frame. Both are normal ends, even when no packet came out.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) {
      error = Failure(std::string("the ") + codec->codec->name + " encoder failed", received);
      return false;
    }
    // With a codec time base of 1/60 and a stream time base of 1/15360, timestamp 2 becomes 512.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    if (!Write(packet_, error)) return false;
  }
}

bool OutputContainer::Write(AVPacket* packet, std::string& error) {
  // FFmpeg takes over the packet's data and leaves the packet blank, so Encode can use packet_
  // again. It may hold packets back to put the streams in time order, so an error can belong to an
  // earlier one.
  if (const int written = av_interleaved_write_frame(format_, packet); written < 0) {
    error = Failure("cannot be written", written);
    return false;
  }
  return true;
}

bool OutputContainer::End(std::string& error) {
  if (const int written = av_write_trailer(format_); written < 0) {
    error = Failure("cannot end the file", written);
    return false;
  }
  // Closing flushes the bytes still buffered, so a full disk may show up only here.
  if (const int closed = avio_closep(&format_->pb); closed < 0) {
    error = Failure("cannot be written", closed);
    return false;
  }
  return true;
}

}  // namespace lumivane
