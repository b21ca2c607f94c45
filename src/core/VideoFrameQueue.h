#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/VideoDecoder.h"

namespace lumivane {

// A video's frames decoded and scaled ahead, in play order, on a thread of their own, so that
// whoever shows them only waits when it asks for a frame nobody guessed: after each frame taken
// the guess is one more step as long as the last, then the frames after it. Frame n comes out as the decoder alone would have
// delivered it.
class VideoFrameQueue {
 public:
  // Decodes from frame 0 on, at most kFramesAhead guesses and the decoder's kept frames ahead of
  // the last frame taken, never past `lastAhead`; once that frame or a later one is taken,
  // from frame 0 on again, where a looping player goes next. Other frames are decoded when
  // asked for.
  VideoFrameQueue(std::unique_ptr<VideoDecoder> decoder, int targetWidth, int targetHeight, int lastAhead);
  ~VideoFrameQueue();
  VideoFrameQueue(const VideoFrameQueue&) = delete;
  VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

  struct Taken {
    bool delivered = false;  // false: the stream could not deliver the frame; pixels untouched
    std::string problem;     // the decoder's Problem() once the frame was decoded
  };
  // Frame `index` swapped into `pixels` (targetWidth x targetHeight x 3 bytes, BGR) and, when
  // given, into `texels` (x 4 bytes: RGBA with alpha 255, the layout a GL texture stores
  // without converting, prepared by the decoding thread); waits for it.
  Taken Take(int index, std::vector<uint8_t>& pixels, std::vector<uint8_t>* texels = nullptr);

  static constexpr size_t kFramesAhead = 8;

 private:
  struct Buffers {
    std::vector<uint8_t> pixels, texels;
  };
  struct Frame {
    int index = 0;
    bool delivered = false;
    std::string problem;
    Buffers buffers;
  };

  void Decode();
  bool MayDecodeAhead() const;
  std::optional<Frame> TakeFromQueue(int index);

  std::unique_ptr<VideoDecoder> decoder_;  // only the decoding thread uses it
  size_t frameBytes_;
  int lastAhead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> decoded_;                // consecutive frames from the oldest
  std::vector<Buffers> spare_;               // to decode into
  int next_ = 0;                             // the frame the thread decodes next
  int decoding_ = -1;                        // the frame the thread decodes now
  int lastTaken_ = -1;
  int stride_ = 1;                           // between the last two frames taken
  bool stalled_ = false;                     // the stream failed at next_: wait to be asked
  std::optional<int> asked_;                 // a frame off the guessed order, wanted at once
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lumivane
