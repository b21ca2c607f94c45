#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/RecordingFrames.h"

namespace lumivane {

struct ChunkedRecordingSettings {
  std::filesystem::path video;
  std::optional<std::filesystem::path> wave;
  FrameSpan frames;  // the whole recording's
  int framesPerSecond = 60;
  int chunks = 1;
  int jobs = 1;  // processes at a time
  // This tool and its options for a chunk, without --video, --wav and --jobs: each chunk adds
  // "--video PATH --chunk K/N".
  std::vector<std::string> chunkCommand;
};

// Records in chunks side by side: each in a process of its own from a fast start, `jobs` at a
// time with llvmpipe's threads (and the compute threads) shared out between them, into part files
// in a folder beside the video, which are then joined into it. The chunks are cut to cost about
// the same and the last ones start first, so that they all end at about the same time. One
// progress line covers all chunks. A chunk that fails, or a signal that ends the recording, ends
// the other chunks and removes every part; the video appears only when all went well. The exit
// status.
int RecordInChunks(const ChunkedRecordingSettings& settings);

// The cores this process may run on (its affinity, as taskset sets it).
int UsableCores();

}  // namespace lumivane
