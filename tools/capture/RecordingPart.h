#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "capture/RecordingFrames.h"

namespace lumivane {

// What a part file of a recording made in chunks says about itself, in its tags, so that a join
// can tell that the parts make one recording: the same span, frame rate, size, quality and
// content, and which frames of it this part holds.
struct RecordingPart {
  int chunk = 1, chunks = 1;  // chunk K of N, from 1
  FrameSpan recording;        // the whole recording's frames
  FrameSpan frames;           // this part's
  int framesPerSecond = 60;
  int width = 0, height = 0;
  int quality = 0;
  std::string content;  // ContentDigest of the demo's content and scripted keys

  std::map<std::string, std::string> Tags() const;
  // Nullopt when a tag is missing or not as Tags writes it (a file that is no part).
  static std::optional<RecordingPart> FromTags(const std::map<std::string, std::string>& tags);
  // How `other` shows another recording than this one ("frame rate 30, not 60"); empty when
  // both are of the same.
  std::string DifferenceFrom(const RecordingPart& other) const;
};

// The part file of chunk K of N of a recording: "demo.mp4.chunk-2-of-4.mkv" beside "demo.mp4".
std::filesystem::path PartPath(const std::filesystem::path& recording, int chunk, int chunks);

}  // namespace lumivane
