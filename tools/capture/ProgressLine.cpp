/*
 * Turns frame counts into a throttled status line. Update starts the clock at its first call and
 * passes on to Write when the interval has gone by; Finish writes regardless of the interval.
 */
#include "capture/ProgressLine.h"

#include <unistd.h>

#include <algorithm>

namespace lumivane {
namespace {

constexpr std::chrono::milliseconds kTerminalInterval{250};
constexpr std::chrono::seconds kLogInterval{5};

void FormatDuration(char* text, size_t size, double seconds) {
  // Rounds to whole seconds and keeps negatives at 0: 3725.4 becomes 3725, shown as 1:02:05.
  const long total = std::max(0L, static_cast<long>(seconds + 0.5));
  if (total >= 3600) {
    std::snprintf(text, size, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, size, "%ld:%02ld", total / 60, total % 60);
  }
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, int totalFrames)
    : stream_(stream), inPlace_(isatty(fileno(stream)) != 0), totalFrames_(totalFrames),
      started_(std::chrono::steady_clock::now()), lastWritten_(started_) {}

void ProgressLine::Update(int frame, double demoTime) {
  // A run may begin at a later frame, so rate and elapsed time count from the first frame seen.
  if (firstFrame_ < 0) {
    firstFrame_ = frame;
    started_ = std::chrono::steady_clock::now();
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - lastWritten_ < (inPlace_ ? std::chrono::milliseconds(kTerminalInterval) : kLogInterval)) return;
  lastWritten_ = now;
  Write(frame, demoTime, false);
}

void ProgressLine::Finish(int frame, double demoTime) { Write(frame, demoTime, true); }

void ProgressLine::Write(int frame, double demoTime, bool last) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const int done = frame - firstFrame_;
  const double rate = elapsed > 0 && done > 0 ? done / elapsed : 0.0;
  // From frame 300, reaching 600 of 900 in 10 s gives 30 frames/s and 0:10 left; without a rate it
  // stays "?".
  char left[32] = "?";
  if (rate > 0) FormatDuration(left, sizeof left, (totalFrames_ - frame) / rate);
  char took[32];
  FormatDuration(took, sizeof took, elapsed);
  std::fprintf(stream_, "%sframe %d/%d, T = %.2f s, %.1f frames/s, %s %s%s", inPlace_ ? "\r\033[K" : "", frame,
               totalFrames_, demoTime, rate, last ? "took" : "left", last ? took : left,
               inPlace_ && !last ? "" : "\n");
  // An in-place line has no newline to push it out.
  std::fflush(stream_);
}

}  // namespace lumivane
