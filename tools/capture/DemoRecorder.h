#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/seek/DemoSeek.h"
#include "capture/DemoSoundTrack.h"
#include "capture/ProgressLine.h"
#include "capture/RecordingPart.h"
#include "capture/VideoFile.h"
#include "capture/WaveFile.h"

namespace lumivane {

struct RecordingOptions {
  std::optional<std::filesystem::path> video;
  std::optional<std::filesystem::path> wave;
  int framesPerSecond = 60;
  int width = 0, height = 0;  // 0: the window's size
  int quality = 20;
  double from = 0;  // the recording starts here
  double until = 140;
  // A chunk of a longer recording, whose frames from..until go with float sound to the part file
  // beside `video` that a join makes `video` from; its size is filled in here.
  std::optional<RecordingPart> part;
};

// Records the demo as it plays on the fixed clock of 1 / framesPerSecond a frame: every frame
// from `from` to `until` (exclusive) read back from the window and encoded, and the sound mixed
// on the same clock. Frame k shows the demo at k / framesPerSecond. The frames before `from`
// may be fast-forwarded, which hands no frames and starts no sounds here.
class DemoRecorder {
 public:
  // Before the demo's start-up, with the window's context current: opens the outputs (so that a
  // bad path or a missing encoder stops the run before it starts) and hands the offline mixing
  // device to the sound system. Null with error set.
  static std::unique_ptr<DemoRecorder> Create(const RecordingOptions& options, std::string& error);

  double FrameDelta() const { return 1.0 / options_.framesPerSecond; }
  // After a fast start, before its first frame is added: the sounds that play there, mixed
  // from their own start so that the recording has them from their right sample.
  void AddSoundsInProgress(const std::vector<SoundInProgress>& sounds);
  // After frame `frame` (0 is the first) was drawn, before the buffer swap.
  bool AddFrame(int frame, double demoTime, std::string& error);
  // Whether the demo has played every frame the recording needs: its own and those after it
  // within the mixing lag, which start the sounds due before its end.
  bool HasAllFrames(int frame) const { return frame >= endFrame_ + lagFrames_; }
  // Mixes the rest of the sound, ends the files and gives them their names.
  bool Finish(std::string& error);

 private:
  explicit DemoRecorder(const RecordingOptions& options);
  bool Open(std::string& error);
  VideoFileSettings VideoSettings() const;
  void PrintVideoLine(const VideoFileSettings& settings) const;
  int64_t SampleAt(int64_t frame) const;
  bool ReadPicture(std::string& error);
  bool Mix(int64_t end, std::string& error);
  bool Deliver(const float* samples, int64_t position, int frames, std::string& error);

  RecordingOptions options_;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  int firstFrame_ = 0, endFrame_ = 0;
  int64_t firstSample_ = 0, endSample_ = 0;
  int lagFrames_ = 0;
  int lastFrame_ = 0;
  double lastTime_ = 0;
  std::unique_ptr<DemoSoundTrack> sound_;
  std::unique_ptr<VideoFile> video_;
  std::unique_ptr<WaveFile> wave_;
  std::unique_ptr<ProgressLine> progress_;
  std::vector<uint8_t> pixels_;
};

}  // namespace lumivane
