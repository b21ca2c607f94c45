/*
 * Turns the frames of a playing demo into a video file, a sound file or both. Create opens the
 * sound track and the outputs; then each AddFrame reads the picture back from OpenGL and mixes the
 * sound up to a point some frames behind it. Mixed blocks come back through Deliver, which cuts
 * off what lies before the recording and passes the rest to the open outputs. Finish mixes the
 * remaining sound and closes the files.
 */
#include "capture/DemoRecorder.h"

#include "capture/RecordingFrames.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace lumivane {
namespace {

// The sound is mixed this far behind the pictures. The demo's time T sums float frame deltas
// and drifts from the exact frame times by a fraction of a frame over the demo, so an event can
// fire a little after its sample has passed; mixing behind leaves room to start it exactly.
constexpr double kMixingLagSeconds = 0.25;

}  // namespace

DemoRecorder::DemoRecorder(const RecordingOptions& options) : options_(options) {}

std::unique_ptr<DemoRecorder> DemoRecorder::Create(const RecordingOptions& options, std::string& error) {
  std::unique_ptr<DemoRecorder> recorder(new DemoRecorder(options));
  if (!recorder->Open(error)) return nullptr;
  return recorder;
}

bool DemoRecorder::Open(std::string& error) {
  const int rate = options_.framesPerSecond;
  firstFrame_ = FrameAtOrAfter(options_.from, rate);
  endFrame_ = FrameAtOrAfter(options_.until, rate);
  firstSample_ = SampleAt(firstFrame_);
  endSample_ = SampleAt(endFrame_);
  // Rounded up to whole frames: 15 at 60 frames a second, 8 at 30 (from 7.5).
  lagFrames_ = static_cast<int>(std::ceil(kMixingLagSeconds * rate));
  glfwGetFramebufferSize(glfwGetCurrentContext(), &sourceWidth_, &sourceHeight_);
  // swscale's vector code may read a little past the last row.
  pixels_.resize(static_cast<size_t>(sourceWidth_) * sourceHeight_ * 3 + 64);

  sound_ = DemoSoundTrack::Open(error);
  if (!sound_) return false;
  if (options_.video) {
    const VideoFileSettings settings = VideoSettings();
    video_ = VideoFile::Create(settings, error);
    if (!video_) return false;
    PrintVideoLine(settings);
  }
  if (options_.wave) {
    wave_ = WaveFile::Create(*options_.wave, DemoSoundTrack::kSampleRate, error);
    if (!wave_) return false;
    std::cout << "recording the sound track to " << options_.wave->string() << std::endl;
  }
  // Comes after the outputs are open, so that a failure there returns before the demo's sound
  // system is given the device.
  sound_->HandOverToDemo();
  progress_ = std::make_unique<ProgressLine>(stdout, endFrame_);
  return true;
}

VideoFileSettings DemoRecorder::VideoSettings() const {
  VideoFileSettings settings;
  settings.path = *options_.video;
  settings.sourceWidth = sourceWidth_;
  settings.sourceHeight = sourceHeight_;
  settings.width = options_.width > 0 ? options_.width : sourceWidth_;
  settings.height = options_.height > 0 ? options_.height : sourceHeight_;
  settings.framesPerSecond = options_.framesPerSecond;
  settings.quality = options_.quality;
  settings.sampleRate = DemoSoundTrack::kSampleRate;
  if (options_.part) {
    // A copy, because the caller's part does not carry the size. It has to be filled in before
    // Tags() is called, so that the tags are made from the real size.
    RecordingPart part = *options_.part;
    part.width = settings.width;
    part.height = settings.height;
    settings.path = PartPath(*options_.video, part.chunk, part.chunks);
    settings.codecFormatOf = *options_.video;
    settings.sound = SoundStream::Samples::kFloat;
    settings.tags = part.Tags();
    settings.checksum = true;
  }
  return settings;
}

void DemoRecorder::PrintVideoLine(const VideoFileSettings& settings) const {
  std::cout << "recording ";
  if (options_.part)
    std::cout << "chunk " << options_.part->chunk << "/" << options_.part->chunks << " of " << options_.video->string()
              << " to ";
  std::cout << settings.path.string() << ": " << settings.width << "x" << settings.height << ", "
            << options_.framesPerSecond << " frames/s, " << video_->VideoCodecName();
  if (video_->HasSound()) {
    std::cout << " with " << video_->AudioCodecName() << " sound";
  } else {
    std::cout << ", no sound (the format holds none)";
  }
  std::cout << ", T = " << options_.from << " to " << options_.until << " s (frames " << firstFrame_ << " to "
            << endFrame_ - 1 << ")" << std::endl;
}

int64_t DemoRecorder::SampleAt(int64_t frame) const {
  return SampleAtFrame(frame, options_.framesPerSecond, DemoSoundTrack::kSampleRate);
}

// These sounds began before firstSample_. Mixing them from their own start puts them at the right
// point when the recording begins, and Deliver drops the samples before it.
void DemoRecorder::AddSoundsInProgress(const std::vector<SoundInProgress>& sounds) {
  for (const SoundInProgress& sound : sounds)
    if (sound.event) sound_->Add(*sound.event);
}

bool DemoRecorder::ReadPicture(std::string& error) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // pixels_ holds rows of exactly width * 3 bytes. With OpenGL's default alignment of 4, a width
  // of 1366 would pad each row from 4098 to 4100 bytes, skewing the picture and writing past the
  // buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, sourceWidth_, sourceHeight_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
  return video_->AddPicture(pixels_.data(), error);
}

bool DemoRecorder::Deliver(const float* samples, int64_t position, int frames, std::string& error) {
  // The part before the recording's start is mixed, so that sounds started earlier go on, but
  // not written.
  const int64_t skip = std::clamp<int64_t>(firstSample_ - position, 0, frames);
  // With firstSample_ 48000, a block of 1024 at position 47600 skips 400 and keeps 624, starting
  // 800 floats in, as the samples are stereo pairs. A block wholly before the start keeps none and
  // still returns true, since false would stop the mixing.
  const int count = frames - static_cast<int>(skip);
  if (count == 0) return true;
  const float* kept = samples + skip * DemoSoundTrack::kChannels;
  if (video_ && !video_->AddSound(kept, count, error)) return false;
  return !wave_ || wave_->AddSound(kept, count, error);
}

bool DemoRecorder::AddFrame(int frame, double demoTime, std::string& error) {
  if (video_ && frame >= firstFrame_ && frame < endFrame_ && !ReadPicture(error)) return false;
  lastFrame_ = frame;
  lastTime_ = demoTime;
  // At 60 frames a second, frame 100 mixes up to the start of frame 85. The first 15 frames ask
  // for sample 0, and the upper bound keeps the sound from running past the recording while the
  // demo plays on for the lag. This also runs for frames outside the recorded range, whose
  // pictures are not read.
  if (!Mix(SampleAt(std::clamp(frame - lagFrames_, 0, endFrame_)), error)) return false;
  progress_->Update(frame, demoTime);
  return true;
}

bool DemoRecorder::Mix(int64_t end, std::string& error) {
  return sound_->MixUntil(end, [&](const float* samples, int64_t position, int frames) {
    return Deliver(samples, position, frames, error);
  });
}

bool DemoRecorder::Finish(std::string& error) {
  // The rest of the sound has to be mixed first, as Deliver writes it to both files and they must
  // still be open.
  if (!Mix(endSample_, error)) return false;
  if (video_ && !video_->Finish(error)) return false;
  if (wave_ && !wave_->Finish(error)) return false;
  progress_->Finish(lastFrame_, lastTime_);
  return true;
}

}  // namespace lumivane
