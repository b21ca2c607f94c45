/*
 * Reports the progress of a long run on a stream, with the speed and the time left or taken.
 * Updates pass through Show, which starts the clock at the first one and drops those that come too
 * soon; Finish goes straight to Write, so the last state is not held back.
 */
#include "capture/ProgressLine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace lumivane {
namespace {

constexpr double kTerminalSeconds = 0.25;
constexpr double kLogSeconds = 5;

void FormatDuration(char* text, size_t size, double seconds) {
  // Rounds to whole seconds and never goes below zero: 89.6 gives "1:30", 3725 gives "1:02:05".
  const long total = std::max(0L, static_cast<long>(seconds + 0.5));
  if (total >= 3600) {
    std::snprintf(text, size, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, size, "%ld:%02ld", total / 60, total % 60);
  }
}

// Text that is no number reads as 0 and, like zero or a negative value, falls back to the default.
double LogSeconds() {
  const char* asked = std::getenv("LUMIVANE_PROGRESS_SECONDS");
  const double seconds = asked ? std::atof(asked) : 0.0;
  return seconds > 0 ? seconds : kLogSeconds;
}

std::string AtTime(double demoTime) {
  char text[48];
  std::snprintf(text, sizeof text, "T = %.2f s", demoTime);
  return text;
}

}  // namespace

// The initialisers build on one another: interval_ needs inPlace_ and lastWritten_ needs started_,
// so their order in the class must stay.
ProgressLine::ProgressLine(std::FILE* stream, int totalFrames)
    : stream_(stream), inPlace_(isatty(fileno(stream)) != 0),
      interval_(inPlace_ ? kTerminalSeconds : LogSeconds()), totalFrames_(totalFrames),
      started_(std::chrono::steady_clock::now()), lastWritten_(started_) {}

void ProgressLine::Update(int frame, double demoTime) { Show(frame, AtTime(demoTime)); }

void ProgressLine::Update(int frame, const std::string& note) { Show(frame, note); }

void ProgressLine::Finish(int frame, double demoTime) { Write(frame, AtTime(demoTime), true); }

void ProgressLine::Finish(int frame, const std::string& note) { Write(frame, note, true); }

void ProgressLine::Show(int frame, const std::string& where) {
  if (firstFrame_ < 0) {
    // Speed is measured from here, so a run that starts at frame 600 does not count the frames
    // before it.
    firstFrame_ = frame;
    started_ = std::chrono::steady_clock::now();
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - lastWritten_ < interval_) return;
  lastWritten_ = now;
  Write(frame, where, false);
}

void ProgressLine::Write(int frame, const std::string& where, bool last) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const int done = frame - firstFrame_;
  // From frame 600 to 900 in 10 s is 30 frames/s; with 1200 in total, 300 are left, or "0:10".
  // Without a rate the time left stays "?".
  const double rate = elapsed > 0 && done > 0 ? done / elapsed : 0.0;
  char left[32] = "?";
  if (rate > 0) FormatDuration(left, sizeof left, (totalFrames_ - frame) / rate);
  char took[32];
  FormatDuration(took, sizeof took, elapsed);
  // On a terminal the cursor returns and the line is erased first, so a shorter text leaves no
  // remains of a longer one.
  std::fprintf(stream_, "%sframe %d/%d, %s, %.1f frames/s, %s %s%s", inPlace_ ? "\r\033[K" : "", frame,
               totalFrames_, where.c_str(), rate, last ? "took" : "left", last ? took : left,
               inPlace_ && !last ? "" : "\n");
  std::fflush(stream_);
}

}  // namespace lumivane
