#pragma once

#include <chrono>
#include <cstdio>

namespace lumivane {

// How far a long run is: frame, demo time, frames per second and the time left. On a terminal
// one line is rewritten in place; otherwise a line is written every few seconds.
class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, int totalFrames);

  void Update(int frame, double demoTime);
  // The last state, on a line of its own.
  void Finish(int frame, double demoTime);

 private:
  void Write(int frame, double demoTime, bool last);

  std::FILE* stream_;
  bool inPlace_;
  int totalFrames_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastWritten_;
  int firstFrame_ = -1;
};

}  // namespace lumivane
