#include "core/AVIVideo.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/Console.h"
#include "core/ContentVersions.h"
#include "core/PrintableText.h"

namespace lumivane {
namespace {

// The loop restarts once the shown frame comes this close to the end of the stream.
constexpr unsigned int kFramesLeftAtRestart = 10;

// Whole milliseconds per frame; 0 without frames. A frame time beyond an int (a damaged or
// absurd frame rate) is held at the longest one, rather than wrapping into a plausible rate.
int MillisecondsPerFrame(int64_t durationMs, int frameCount) {
  if (frameCount <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(durationMs / frameCount, std::numeric_limits<int>::max()));
}

}  // namespace

// Two textures in turn: a new frame goes into the one the frames in flight do not read, so its
// upload never waits for their drawing.
AVIVideo::AVIVideo()
    : Texture(kTexture2D, true),
      targetPixels(static_cast<size_t>(width) * height * 3, 0),
      texels_(static_cast<size_t>(width) * height * 4, 0) {
  for (size_t alpha = 3; alpha < texels_.size(); alpha += 4) texels_[alpha] = 255;
}

bool AVIVideo::Open(const std::string& path) {
  for (GLuint* texture : {&firstName, &secondName}) {
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    setLinearClampedSampling(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
    MarkTextureWritten(*texture);
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  path_ = path;
  std::string problem;
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(path, width, height, &problem);
  if (!decoder) {
    PrintError("Cannot play the video ", PrintableText(path), ": ", problem, "; its texture stays black");
  } else {
    sourceWidth = decoder->SourceWidth();
    sourceHeight = decoder->SourceHeight();
    frameCount = decoder->FrameCount();
    msPerFrame = MillisecondsPerFrame(decoder->DurationMs(), frameCount);
    if (frameCount == 0) PrintError("The video ", PrintableText(path), " holds no frames; its texture stays black");
    ReportDamageOnce(decoder->Problem());
    if (msPerFrame > 0)
      frames_ = std::make_unique<VideoFrameQueue>(std::move(decoder), width, height,
                                                  frameCount - static_cast<int>(kFramesLeftAtRestart));
  }
  return true;
}

void AVIVideo::Upload() {
  glBindTexture(GL_TEXTURE_2D, writtenName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
  MarkTextureWritten(writtenName());
  glBindTexture(GL_TEXTURE_2D, 0);
  flip();
}

// A damaged stream would otherwise repeat its complaint on every loop of the video.
void AVIVideo::ReportDamageOnce(const std::string& problem) {
  if (damageReported_ || problem.empty()) return;
  PrintError("The video ", PrintableText(path_), " is damaged: ", problem, "; the last good frame stays on show");
  damageReported_ = true;
}

void AVIVideo::Show(int frame) {
  const VideoFrameQueue::Taken taken = frames_->Take(frame, targetPixels, &texels_);
  ReportDamageOnce(taken.problem);
  if (!taken.delivered) return;
  shownFrame_ = frame;
  Upload();
}

int AVIVideo::AdvancePlayTime(unsigned int ms) {
  playTime += ms;
  // Without frames or with frames shorter than a millisecond no frame index can be told.
  if (!frames_) return -1;
  const unsigned int frame = playTime / static_cast<unsigned int>(msPerFrame);
  if (frame + kFramesLeftAtRestart >= static_cast<unsigned int>(frameCount)) playTime = 0;
  return static_cast<int>(frame);
}

void AVIVideo::Update(unsigned int ms) {
  const int frame = AdvancePlayTime(ms);
  if (frame >= 0 && frame != shownFrame_) Show(frame);  // else the texture keeps its picture
}

}  // namespace lumivane
