#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Texture.h"
#include "core/VideoFrameQueue.h"

namespace lumivane {

// A 2D texture that plays a video file: 640 x 480, looping, no sound. The frame shown follows the
// time played, advanced by Update; the frames to come are decoded meanwhile, beside the caller.
class AVIVideo : public Texture {
 public:
  AVIVideo();

  // Prepares decoding and creates the GL texture. Always returns true: a file that cannot be
  // played leaves the texture black. Needs a current GL context.
  bool Open(const std::string& path);
  // Advances the time played by ms and shows the matching frame, uploaded when it is a new one;
  // restarts the loop 10 frames before the end of the stream. Needs a current GL context.
  void Update(unsigned int ms);
  // Advances the time played as Update does, without decoding or showing a frame: for frames
  // that are not drawn. The next Update shows the frame of the time reached.
  void SkipPictures(unsigned int ms) { AdvancePlayTime(ms); }

  int frameCount = 0;
  int width = 640, height = 480;  // of the target pixels and the GL texture
  int sourceWidth = 0, sourceHeight = 0;
  unsigned int playTime = 0;  // milliseconds since the last loop restart
  int msPerFrame = 0;
  // The shown frame: height rows of width BGR triples, bottom row first; black until a frame
  // was decoded.
  std::vector<uint8_t> targetPixels;

 private:
  // The frame index for the time played after ms more, restarting the loop after it near the
  // end of the stream; -1 when no frame index can be told.
  int AdvancePlayTime(unsigned int ms);
  void Show(int frame);
  // Into the texture not read now, which then becomes the one read.
  void Upload();
  void ReportDamageOnce(const std::string& problem);

  std::unique_ptr<VideoFrameQueue> frames_;  // none when no frame can be told apart
  // The shown frame as the texture stores it (RGBA), so that its upload only copies.
  std::vector<uint8_t> texels_;
  int shownFrame_ = -1;  // index of the frame in targetPixels
  std::string path_;
  bool damageReported_ = false;
};

using AVIVideoPtr = std::shared_ptr<AVIVideo>;

}  // namespace lumivane
