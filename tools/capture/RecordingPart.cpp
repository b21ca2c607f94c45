/*
 * Turns the description of a part into text tags and back, and compares two descriptions. Tags and
 * FromTags mirror each other, so a changed name or format must be changed in both. FromTags yields
 * a description only if it is complete and consistent, which lets later code divide by the frame
 * rate and rely on a part having frames. DifferenceFrom then tells whether two parts belong
 * together.
 */
#include "capture/RecordingPart.h"

#include <cstdio>

namespace lumivane {
namespace {

// The end is written as it is kept, exclusive: "0-300" covers frames 0 to 299.
std::string Span(const FrameSpan& span) { return std::to_string(span.first) + "-" + std::to_string(span.end); }

std::optional<std::string> Tag(const std::map<std::string, std::string>& tags, const std::string& name) {
  const auto found = tags.find(name);
  if (found == tags.end()) return std::nullopt;
  return found->second;
}

// Two whole numbers around a separator, and nothing more ("12-40", "2/4", "800x600").
bool ReadPair(const std::optional<std::string>& text, char separator, int& a, int& b) {
  if (!text) return false;
  char found = 0, after = 0;
  // The last %c is there to catch a leftover: "12-40" converts three items, "12-40x" four and
  // "12-" two. On failure a and b may already be changed, so the caller must drop them.
  return std::sscanf(text->c_str(), "%d%c%d%c", &a, &found, &b, &after) == 3 && found == separator;
}

bool ReadNumber(const std::optional<std::string>& text, int& value) {
  char after = 0;
  return text && std::sscanf(text->c_str(), "%d%c", &value, &after) == 1;
}

}  // namespace

std::map<std::string, std::string> RecordingPart::Tags() const {
  return {
      {"lumivane_chunk", std::to_string(chunk) + "/" + std::to_string(chunks)},
      {"lumivane_recording_frames", Span(recording)},
      {"lumivane_frames", Span(frames)},
      {"lumivane_fps", std::to_string(framesPerSecond)},
      {"lumivane_size", std::to_string(width) + "x" + std::to_string(height)},
      {"lumivane_quality", std::to_string(quality)},
      {"lumivane_content", content},
  };
}

std::optional<RecordingPart> RecordingPart::FromTags(const std::map<std::string, std::string>& tags) {
  RecordingPart part;
  const std::optional<std::string> content = Tag(tags, "lumivane_content");
  const bool read = ReadPair(Tag(tags, "lumivane_chunk"), '/', part.chunk, part.chunks) &&
                    ReadPair(Tag(tags, "lumivane_recording_frames"), '-', part.recording.first, part.recording.end) &&
                    ReadPair(Tag(tags, "lumivane_frames"), '-', part.frames.first, part.frames.end) &&
                    ReadNumber(Tag(tags, "lumivane_fps"), part.framesPerSecond) &&
                    ReadPair(Tag(tags, "lumivane_size"), 'x', part.width, part.height) &&
                    ReadNumber(Tag(tags, "lumivane_quality"), part.quality) && content;
  // Frames 100-200 of 0-300 as chunk 2 of 3 pass; an empty span, a chunk 4 of 3 or frames up to
  // 301 do not.
  const bool consistent = part.framesPerSecond > 0 && part.chunk >= 1 && part.chunk <= part.chunks &&
                          part.frames.Count() > 0 && part.frames.first >= part.recording.first &&
                          part.frames.end <= part.recording.end;
  if (!read || !consistent) return std::nullopt;
  part.content = *content;
  return part;
}

// Reports the first difference in the order below. The chunk number and the part's own frames are
// left out, because they differ between parts of the same recording. A differing chunk count does
// matter: such parts were cut otherwise.
std::string RecordingPart::DifferenceFrom(const RecordingPart& other) const {
  const auto differs = [](const std::string& what, const std::string& theirs, const std::string& ours) {
    return theirs == ours ? std::string() : what + " " + theirs + ", not " + ours;
  };
  for (const std::string& difference : {
           differs("frame rate", std::to_string(other.framesPerSecond), std::to_string(framesPerSecond)),
           differs("frames", Span(other.recording), Span(recording)),
           differs("size", std::to_string(other.width) + "x" + std::to_string(other.height),
                   std::to_string(width) + "x" + std::to_string(height)),
           differs("quality", std::to_string(other.quality), std::to_string(quality)),
           differs("content", other.content, content),
           differs("chunks", std::to_string(other.chunks), std::to_string(chunks)),
       })
    if (!difference.empty()) return difference;
  return {};
}

std::filesystem::path PartPath(const std::filesystem::path& recording, int chunk, int chunks) {
  // Appends to the full name instead of replacing its extension, so parts of "demo.mp4" and
  // "demo.mov" do not collide.
  return recording.string() + ".chunk-" + std::to_string(chunk) + "-of-" + std::to_string(chunks) + ".mkv";
}

}  // namespace lumivane
