#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "capture/RecordingPart.h"

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

namespace lumivane {

// A part file of a recording made in chunks, read back: its tags, its picture stream as encoded
// and its float sound.
class RecordingPartFile {
 public:
  // Null with error set (naming the file) when it cannot be read or is no part of a recording.
  static std::unique_ptr<RecordingPartFile> Open(const std::filesystem::path& path, std::string& error);
  ~RecordingPartFile();
  RecordingPartFile(const RecordingPartFile&) = delete;
  RecordingPartFile& operator=(const RecordingPartFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const RecordingPart& Part() const { return part_; }
  const AVCodecParameters& Pictures() const;

  // Reads the whole file once: false with error set when it is cut or damaged (its checksum, fewer
  // frames or samples than its tags say, a read error, a first frame that is not a key frame).
  bool Check(std::string& error);
  // How many frames the decoder holds back at most before it shows one (the order in which the
  // pictures were encoded ahead of their times), known after Check.
  int64_t ReorderDepth() const { return reorderDepth_; }

  enum class Packet { kPicture, kSound, kEnd, kFailure };
  // The next packet from the start (after Check, from the start again); kFailure with error set.
  Packet Next(AVPacket* packet, std::string& error);
  // A picture packet's frame within the part, from 0.
  int64_t FrameOf(const AVPacket& packet) const;

 private:
  explicit RecordingPartFile(const std::filesystem::path& path) : path_(path) {}
  bool OpenInput(std::string& error);
  bool ReadDescription(std::string& error);
  std::string Failure(const std::string& what) const { return path_.string() + ": " + what; }

  std::filesystem::path path_;
  AVFormatContext* format_ = nullptr;
  int pictureStream_ = -1, soundStream_ = -1;
  RecordingPart part_;
  int64_t reorderDepth_ = 0;
};

}  // namespace lumivane
