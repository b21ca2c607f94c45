#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "capture/PartialFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;

namespace lumivane {

// FFmpeg's words for an error code.
std::string FfmpegErrorText(int code);

// The format FFmpeg gives a file name's extension, if it holds video; null with error set (naming
// the file and what is wrong) otherwise.
const AVOutputFormat* VideoFormatFor(const std::filesystem::path& path, std::string& error);

// A video container written through FFmpeg: its streams are set up, then Start writes the header,
// packets follow, End ends the file and Commit gives it its name (until then it has a temporary
// one, removed when the container goes away uncommitted).
class OutputContainer {
 public:
  // Null with error set when the extension names no video format.
  static std::unique_ptr<OutputContainer> Create(const std::filesystem::path& path, std::string& error);
  ~OutputContainer();
  OutputContainer(const OutputContainer&) = delete;
  OutputContainer& operator=(const OutputContainer&) = delete;

  AVFormatContext& Format() { return *format_; }
  // "PATH: what: FFmpeg's reason" (without the reason when code is not an error).
  std::string Failure(const std::string& what, int code) const;

  // Writes the header, with the tags as the file's own metadata.
  bool Start(const std::map<std::string, std::string>& tags, std::string& error);
  // Sends a frame (null: the end of the stream) and writes every packet the encoder returns.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error);
  // A packet in the stream's time base.
  bool Write(AVPacket* packet, std::string& error);
  // Ends the file under its temporary name.
  bool End(std::string& error);
  const std::filesystem::path& WritingPath() const { return file_.WritingPath(); }
  // Gives the ended file its name.
  bool Commit(std::string& error) { return file_.Commit(error); }

 private:
  explicit OutputContainer(const std::filesystem::path& path) : file_(path) {}

  PartialFile file_;
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace lumivane
