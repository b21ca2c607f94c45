#include "core/VideoFrameQueue.h"

#include <algorithm>
#include <utility>

namespace lumivane {

namespace {

void ExpandToRgba(const std::vector<uint8_t>& bgr, std::vector<uint8_t>& rgba) {
  rgba.resize(bgr.size() / 3 * 4);
  for (size_t from = 0, to = 0; from < bgr.size(); from += 3, to += 4) {
    rgba[to] = bgr[from + 2];
    rgba[to + 1] = bgr[from + 1];
    rgba[to + 2] = bgr[from];
    rgba[to + 3] = 255;
  }
}

}  // namespace

VideoFrameQueue::VideoFrameQueue(std::unique_ptr<VideoDecoder> decoder, int targetWidth, int targetHeight,
                                 int lastAhead)
    : decoder_(std::move(decoder)),
      frameBytes_(static_cast<size_t>(targetWidth) * targetHeight * 3),
      lastAhead_(lastAhead),
      thread_([this] { Decode(); }) {}

VideoFrameQueue::~VideoFrameQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

VideoFrameQueue::Taken VideoFrameQueue::Take(int index, std::vector<uint8_t>& pixels, std::vector<uint8_t>* texels) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The step from the last frame taken is the guess for the next one.
  stride_ = index > lastTaken_ ? index - lastTaken_ : 1;
  lastTaken_ = index;
  for (;;) {
    if (std::optional<Frame> frame = TakeFromQueue(index)) {
      // The frames short of the guess are not decoded ahead; the decoder keeps them for a guess
      // missed.
      // After the last frame decoded ahead the player starts the loop again.
      next_ = index >= lastAhead_ ? 0 : std::max(next_, index + stride_);
      if (frame->delivered) {
        std::swap(pixels, frame->buffers.pixels);
        if (texels) std::swap(*texels, frame->buffers.texels);
      }
      spare_.push_back(std::move(frame->buffers));
      changed_.notify_all();
      return {frame->delivered, std::move(frame->problem)};
    }
    // Every older frame is gone: either the thread's next guess is this one, or it must be told.
    const bool guessed =
        decoded_.empty() && !stalled_ && (decoding_ == index || next_ == index) && index <= lastAhead_;
    if (!guessed) asked_ = index;
    // Frames dropped on the way make room for the thread as well.
    changed_.notify_all();
    changed_.wait(lock);
  }
}

std::optional<VideoFrameQueue::Frame> VideoFrameQueue::TakeFromQueue(int index) {
  while (!decoded_.empty() && decoded_.front().index < index) {
    spare_.push_back(std::move(decoded_.front().buffers));
    decoded_.pop_front();
  }
  if (decoded_.empty() || decoded_.front().index != index) return std::nullopt;
  Frame frame = std::move(decoded_.front());
  decoded_.pop_front();
  return frame;
}

bool VideoFrameQueue::MayDecodeAhead() const {
  // Any frame asked for between the last one taken and the next guess is still kept by the decoder.
  return !stalled_ && next_ <= lastAhead_ && next_ <= lastTaken_ + VideoDecoder::kKeptFrames &&
         decoded_.size() < kFramesAhead;
}

void VideoFrameQueue::Decode() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || asked_ || MayDecodeAhead(); });
    if (stopping_) return;
    if (asked_) {
      for (Frame& frame : decoded_) spare_.push_back(std::move(frame.buffers));
      decoded_.clear();
      next_ = *asked_;
      asked_.reset();
      stalled_ = false;
    }
    Frame frame;
    frame.index = decoding_ = next_;
    if (spare_.empty()) spare_.push_back({std::vector<uint8_t>(frameBytes_, 0), {}});
    frame.buffers = std::move(spare_.back());
    spare_.pop_back();
    lock.unlock();
    frame.delivered = decoder_->ReadFrame(frame.index, frame.buffers.pixels.data());
    if (frame.delivered) ExpandToRgba(frame.buffers.pixels, frame.buffers.texels);
    frame.problem = decoder_->Problem();
    lock.lock();
    decoding_ = -1;
    if (asked_) {
      spare_.push_back(std::move(frame.buffers));
      continue;
    }
    // A stream that failed is only tried again for a frame someone asks for.
    stalled_ = !frame.delivered;
    if (frame.delivered) next_ = std::max(next_, frame.index + 1);
    decoded_.push_back(std::move(frame));
    changed_.notify_all();
  }
}

}  // namespace lumivane
