/*
 * Reads one part file: its description from the tags, then its packets. Open finds the picture and
 * sound streams, which the other methods rely on. Check reads the file to its end, compares what
 * it holds with what the tags promise, notes how deeply pictures are reordered and opens the file
 * again, so that Next can deliver the packets a second time.
 */
#include "capture/RecordingPartFile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "capture/DemoSoundTrack.h"
#include "capture/OutputContainer.h"
#include "capture/PartChecksum.h"

namespace lumivane {
namespace {

constexpr int kBytesPerSampleFrame = DemoSoundTrack::kChannels * static_cast<int>(sizeof(float));

std::map<std::string, std::string> TagsOf(const AVDictionary* metadata) {
  std::map<std::string, std::string> tags;
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    std::string name = entry->key;
    // FFmpeg's Matroska muxer writes tag names in capitals, while RecordingPart::FromTags looks
    // them up in small letters.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    tags[name] = entry->value;
  }
  return tags;
}

}  // namespace

std::unique_ptr<RecordingPartFile> RecordingPartFile::Open(const std::filesystem::path& path, std::string& error) {
  std::unique_ptr<RecordingPartFile> file(new RecordingPartFile(path));
  // On failure the file object goes out of scope here and its destructor closes the input.
  if (!file->OpenInput(error) || !file->ReadDescription(error)) return nullptr;
  return file;
}

RecordingPartFile::~RecordingPartFile() { avformat_close_input(&format_); }

bool RecordingPartFile::OpenInput(std::string& error) {
  // Closes what an earlier call opened and sets the pointer to null, from which
  // avformat_open_input makes a new context. Without it, opening again after Check would reuse the
  // old one.
  avformat_close_input(&format_);
  const int opened = avformat_open_input(&format_, path_.c_str(), nullptr, nullptr);
  if (opened < 0) {
    error = Failure("cannot be read: " + FfmpegErrorText(opened));
    return false;
  }
  return true;
}

bool RecordingPartFile::ReadDescription(std::string& error) {
  const std::optional<RecordingPart> part = RecordingPart::FromTags(TagsOf(format_->metadata));
  if (!part) {
    error = Failure("is no part of a recording made in chunks (it has no lumivane_ tags)");
    return false;
  }
  part_ = *part;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVCodecParameters& stream = *format_->streams[i]->codecpar;
    if (stream.codec_type == AVMEDIA_TYPE_VIDEO) pictureStream_ = static_cast<int>(i);
    // The sound must be raw float samples in exactly this layout, because the sizes of its packets
    // are turned into sample counts and the join reads the data as floats.
    if (stream.codec_type == AVMEDIA_TYPE_AUDIO && stream.codec_id == AV_CODEC_ID_PCM_F32LE &&
        stream.ch_layout.nb_channels == DemoSoundTrack::kChannels &&
        stream.sample_rate == DemoSoundTrack::kSampleRate)
      soundStream_ = static_cast<int>(i);
  }
  if (pictureStream_ < 0 || soundStream_ < 0) {
    error = Failure("has no pictures or no 48000 Hz stereo float sound");
    return false;
  }
  return true;
}

const AVCodecParameters& RecordingPartFile::Pictures() const { return *format_->streams[pictureStream_]->codecpar; }

// Counts from the start of the part. Rounding to the nearest frame makes up for coarse timestamps:
// at 60 frames/s, frame 5 stamped 83 ms gives 4.98 and so 5.
int64_t RecordingPartFile::FrameOf(const AVPacket& packet) const {
  return av_rescale_q(packet.pts, format_->streams[pictureStream_]->time_base, AVRational{1, part_.framesPerSecond});
}

// After kPicture or kSound the packet holds data that the caller must unref before the next call.
// Packets of other streams are released here and skipped.
RecordingPartFile::Packet RecordingPartFile::Next(AVPacket* packet, std::string& error) {
  while (true) {
    const int read = av_read_frame(format_, packet);
    if (read == AVERROR_EOF) return Packet::kEnd;
    if (read < 0) {
      error = Failure("is cut or damaged: " + FfmpegErrorText(read));
      return Packet::kFailure;
    }
    if (packet->stream_index == pictureStream_) return Packet::kPicture;
    if (packet->stream_index == soundStream_) return Packet::kSound;
    av_packet_unref(packet);
  }
}

bool RecordingPartFile::Check(std::string& error) {
  // Comes first because damaged bytes may still parse as packets with the right counts.
  if (!CheckPartChecksum(path_, error)) return false;
  const int64_t frames = part_.frames.Count();
  // The difference of two rounded positions, not a rounded length, so that the counts of adjoining
  // parts add up to the whole. At 144 frames/s and 48000 Hz, frames 0, 1 and 2 have 333, 334 and
  // 333 samples, together 1000.
  const int64_t samples = SampleAtFrame(part_.frames.end, part_.framesPerSecond, DemoSoundTrack::kSampleRate) -
                          SampleAtFrame(part_.frames.first, part_.framesPerSecond, DemoSoundTrack::kSampleRate);
  AVPacket* packet = av_packet_alloc();
  std::vector<bool> seen(static_cast<size_t>(frames), false);
  int64_t pictures = 0, soundSamples = 0;
  bool firstIsKey = false, framesInSpan = true;
  Packet kind;
  while ((kind = Next(packet, error)) == Packet::kPicture || kind == Packet::kSound) {
    if (kind == Packet::kSound) {
      soundSamples += packet->size / kBytesPerSampleFrame;
    } else {
      const int64_t frame = FrameOf(*packet);
      // The join copies pictures without decoding them, so a part must be decodable from its first
      // packet.
      if (pictures == 0) firstIsKey = packet->flags & AV_PKT_FLAG_KEY;
      // Once false it stays false, which also keeps the index below within seen. Together with the
      // picture count it proves that each frame occurs exactly once.
      framesInSpan = framesInSpan && frame >= 0 && frame < frames && !seen[static_cast<size_t>(frame)];
      if (framesInSpan) seen[static_cast<size_t>(frame)] = true;
      // How many packets a picture comes later than its place in the showing order: for frames 0,
      // 3, 1, 2 the differences are 0, -2, 1, 1, so the depth is 1.
      reorderDepth_ = std::max(reorderDepth_, pictures - frame);
      ++pictures;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (kind == Packet::kFailure) return false;
  if (pictures != frames || soundSamples != samples || !firstIsKey || !framesInSpan) {
    error = Failure("is cut or damaged: it holds " + std::to_string(pictures) + " of its " + std::to_string(frames) +
                    " frames and " + std::to_string(soundSamples) + " of its " + std::to_string(samples) +
                    " sound samples" + (firstIsKey || pictures == 0 ? "" : ", and does not start with a key frame"));
    return false;
  }
  // From the start again for the join.
  return OpenInput(error);
}

}  // namespace lumivane
