/*
 * Joins part files into one recording in two stages. OpenParts first opens, sorts and verifies the
 * parts; JoinedRecording then creates the output from the first part's encoding and runs through
 * the parts in frame order. Picture packets go to the output with new timestamps, while sound
 * samples go to the encoder and the optional wave file. The checks must come first, since the
 * timestamps rely on contiguous, complete parts and on the reorder depth that checking them finds.
 * Errors travel up as false with the text set, and the output is committed last.
 */
#include "capture/PartJoin.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "capture/DemoSoundTrack.h"
#include "capture/OutputContainer.h"
#include "capture/RecordingPartFile.h"
#include "capture/SoundStream.h"
#include "capture/WaveFile.h"

namespace lumivane {
namespace {

using Parts = std::vector<std::unique_ptr<RecordingPartFile>>;

// Takes an exclusive end but names the last frame itself: 100 and 150 give "frames 100 to 149".
std::string FrameRange(int first, int end) {
  return "frames " + std::to_string(first) + " to " + std::to_string(end - 1);
}

// The joined file has one set of codec parameters, taken from the first part, so pictures with
// another codec header could not be decoded with it. The extradata sizes are compared before the
// bytes, which keeps std::equal within both buffers.
bool SameEncoding(const AVCodecParameters& a, const AVCodecParameters& b) {
  return a.codec_id == b.codec_id && a.width == b.width && a.height == b.height && a.format == b.format &&
         a.extradata_size == b.extradata_size &&
         std::equal(a.extradata, a.extradata + a.extradata_size, b.extradata);
}

// Every part of the same recording as the first and encoded alike.
bool CheckSameRecording(const Parts& parts, std::string& error) {
  const RecordingPartFile& first = *parts.front();
  for (const auto& part : parts) {
    const std::string difference = first.Part().DifferenceFrom(part->Part());
    if (!difference.empty()) {
      error = part->Path().string() + ": a part of another recording than " + first.Path().string() + " (" +
              difference + ")";
      return false;
    }
    if (!SameEncoding(first.Pictures(), part->Pictures())) {
      error = part->Path().string() + ": its pictures are encoded otherwise than those of " + first.Path().string();
      return false;
    }
  }
  return true;
}

// Sorted by their frames, the parts follow one another from the recording's first frame to its
// last, with no gap and no overlap.
bool CheckContiguous(const Parts& parts, std::string& error) {
  const FrameSpan whole = parts.front()->Part().recording;
  // The first frame not yet covered. With a recording of 0-300 and parts 0-100 and 150-300, it is
  // 100 when the second part comes up, so frames 100 to 149 are reported missing.
  int next = whole.first;
  const RecordingPartFile* previous = nullptr;
  for (const auto& part : parts) {
    const FrameSpan frames = part->Part().frames;
    const std::string after = previous ? " after " + previous->Path().string() : std::string(" at the start");
    if (frames.first > next) {
      error = part->Path().string() + ": " + FrameRange(next, frames.first) + " are missing before it" + after;
      return false;
    }
    if (frames.first < next) {
      // The smaller end matters for a part that lies inside the one before: 20-50 after 0-100
      // shares frames 20 to 49, not 20 to 99.
      error = part->Path().string() + ": overlaps " + (previous ? previous->Path().string() : std::string("it")) +
              " (" + FrameRange(frames.first, std::min(next, frames.end)) + " are in both)";
      return false;
    }
    next = frames.end;
    previous = part.get();
  }
  // It cannot lie beyond the end, because RecordingPart::FromTags refuses a part that reaches
  // outside its recording.
  if (next < whole.end) {
    error = previous->Path().string() + ": " + FrameRange(next, whole.end) +
            " are missing after it (the recording ends at frame " + std::to_string(whole.end - 1) + ")";
    return false;
  }
  return true;
}

// Needs at least one path, since the checks look at the front part. The comparisons of tags and
// encoding come before Check, which reads the files whole, so a wrong set of parts is refused
// early. Check also has to run before a JoinedRecording is made: it finds the reorder depth and
// leaves each file open at its start.
bool OpenParts(const std::vector<std::filesystem::path>& paths, Parts& parts, std::string& error) {
  for (const std::filesystem::path& path : paths) {
    parts.push_back(RecordingPartFile::Open(path, error));
    if (!parts.back()) return false;
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a->Part().frames.first < b->Part().frames.first; });
  if (!CheckSameRecording(parts, error) || !CheckContiguous(parts, error)) return false;
  for (const auto& part : parts)
    if (!part->Check(error)) return false;
  return true;
}

// The recording written from the parts: their picture packets copied on one clock, their sound
// encoded once.
class JoinedRecording {
 public:
  // Keeps a reference to the parts, which must outlive this object. One depth, the largest, serves
  // the whole output; a depth for each part would make the decoding times jump at the joins.
  JoinedRecording(const Parts& parts, const std::filesystem::path& video) : parts_(parts), path_(video) {
    for (const auto& part : parts) reorderDepth_ = std::max(reorderDepth_, part->ReorderDepth());
  }

  bool Open(const std::optional<std::filesystem::path>& wave, std::string& error) {
    output_ = OutputContainer::Create(path_, error);
    if (!output_) return false;
    const int rate = parts_.front()->Part().framesPerSecond;
    pictures_ = avformat_new_stream(&output_->Format(), nullptr);
    avcodec_parameters_copy(pictures_->codecpar, &parts_.front()->Pictures());
    // The tag belongs to the parts' container; zero lets the output format choose its own.
    pictures_->codecpar->codec_tag = 0;
    // A proposal: a muxer may replace it when the header is written, so CopyPicture converts to
    // the stream's time base instead of assuming one tick a frame.
    pictures_->time_base = AVRational{1, rate};
    pictures_->avg_frame_rate = AVRational{rate, 1};
    // Anything but 1 is refused, which includes the negative answer for a format that cannot tell.
    if (avformat_query_codec(output_->Format().oformat, pictures_->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
      error = output_->Failure(std::string("the ") + output_->Format().oformat->name + " format does not take the " +
                                   avcodec_get_name(pictures_->codecpar->codec_id) + " pictures of the parts",
                               0);
      return false;
    }
    sound_ = SoundStream::Open(*output_, DemoSoundTrack::kSampleRate, SoundStream::Samples::kEncoded, error);
    // A null sound_ alone is no failure: the video then goes without sound. The error text
    // decides, so it must be empty when Open is called.
    if (!error.empty()) return false;
    if (wave && !(wave_ = WaveFile::Create(*wave, DemoSoundTrack::kSampleRate, error))) return false;
    // Comes last because the streams have to be set up before the output starts.
    return output_->Start({}, error);
  }

  bool Write(std::string& error) {
    AVPacket* packet = av_packet_alloc();
    bool written = true;
    for (const auto& part : parts_)
      if (!(written = CopyPart(*part, packet, error))) break;
    av_packet_free(&packet);
    // The chain stops at the first failure, so Commit is reached only after the sound, the output
    // and the wave file have ended well.
    return written && (!sound_ || sound_->Finish(error)) && output_->End(error) && (!wave_ || wave_->Finish(error)) &&
           output_->Commit(error);
  }

 private:
  bool CopyPart(RecordingPartFile& part, AVPacket* packet, std::string& error) {
    // Packets count their frames from the start of their part. In a recording of 600-1200, the
    // part 800-1000 gets 200 here, so its frame 5 becomes frame 205 of the output.
    const int64_t firstFrame = part.Part().frames.first - part.Part().recording.first;
    RecordingPartFile::Packet kind;
    while ((kind = part.Next(packet, error)) == RecordingPartFile::Packet::kPicture ||
           kind == RecordingPartFile::Packet::kSound) {
      const bool copied = kind == RecordingPartFile::Packet::kPicture ? CopyPicture(part, firstFrame, packet, error)
                                                                       : AddSound(*packet, error);
      // Released before the result is looked at, so the data is let go on failure too.
      av_packet_unref(packet);
      if (!copied) return false;
    }
    // The loop also ends on kFailure, for which Next has set the error.
    return kind == RecordingPartFile::Packet::kEnd;
  }

  // On the recording's clock of one tick a frame; the decoding times run one a packet, as far
  // behind as the deepest reordering of any part, so that they rise across the joins.
  bool CopyPicture(const RecordingPartFile& part, int64_t firstFrame, AVPacket* packet, std::string& error) {
    const AVRational frameTick = AVRational{1, part.Part().framesPerSecond};
    packet->pts = av_rescale_q(firstFrame + part.FrameOf(*packet), frameTick, pictures_->time_base);
    // Packets showing frames 0, 3, 1, 2 have depth 1 and get decoding times -1, 0, 1, 2, none
    // later than its picture's time. This holds in later parts because the counter equals
    // firstFrame when a part begins: the parts are contiguous and Check has confirmed their
    // picture counts.
    packet->dts = av_rescale_q(picturesWritten_++ - reorderDepth_, frameTick, pictures_->time_base);
    packet->duration = av_rescale_q(1, frameTick, pictures_->time_base);
    packet->stream_index = pictures_->index;
    // The byte position in the part file means nothing in the output.
    packet->pos = -1;
    return output_->Write(packet, error);
  }

  bool AddSound(const AVPacket& packet, std::string& error) {
    const auto* samples = reinterpret_cast<const float*>(packet.data);
    // Counts sample frames, one float for each channel, not single values.
    const int frames = packet.size / (DemoSoundTrack::kChannels * static_cast<int>(sizeof(float)));
    return (!sound_ || sound_->Add(samples, frames, error)) && (!wave_ || wave_->AddSound(samples, frames, error));
  }

  const Parts& parts_;
  std::filesystem::path path_;
  int64_t reorderDepth_ = 0;
  // Runs on across the parts; starting again at a join would send the decoding times backwards.
  int64_t picturesWritten_ = 0;
  std::unique_ptr<OutputContainer> output_;
  AVStream* pictures_ = nullptr;
  // Declared after output_, which it is opened on, and so destroyed before it.
  std::unique_ptr<SoundStream> sound_;
  std::unique_ptr<WaveFile> wave_;
};

}  // namespace

bool JoinRecordingParts(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& video,
                        const std::optional<std::filesystem::path>& wave, std::string& error) {
  // What is wrong with a part is said here, naming it.
  av_log_set_level(AV_LOG_FATAL);
  if (paths.empty()) {
    error = "no parts to join";
    return false;
  }
  const auto begin = std::chrono::steady_clock::now();
  Parts parts;
  if (!OpenParts(paths, parts, error)) return false;
  // Declared after parts, so it is gone before the files it refers to are closed.
  JoinedRecording recording(parts, video);
  if (!recording.Open(wave, error) || !recording.Write(error)) return false;
  const RecordingPart& first = parts.front()->Part();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  std::cout << "joined " << parts.size() << " parts into " << video.string() << ": " << first.recording.Count()
            << " frames, " << FrameRange(first.recording.first, first.recording.end) << ", in " << std::fixed
            << std::setprecision(1) << took.count() << " s" << std::endl;
  return true;
}

}  // namespace lumivane
