#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace lumivane {

// How far a long run is: frame, demo time, frames per second and the time left. On a terminal
// one line is rewritten in place; otherwise a line is written every few seconds, or as often as
// LUMIVANE_PROGRESS_SECONDS in the environment says.
class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, int totalFrames);

  void Update(int frame, double demoTime);
  // A run that is not at one demo time: the frames done, with a note in place of the time.
  void Update(int frame, const std::string& note);
  // The last state, on a line of its own.
  void Finish(int frame, double demoTime);
  void Finish(int frame, const std::string& note);

 private:
  void Show(int frame, const std::string& where);
  void Write(int frame, const std::string& where, bool last);

  std::FILE* stream_;
  bool inPlace_;
  std::chrono::duration<double> interval_;
  int totalFrames_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastWritten_;
  int firstFrame_ = -1;
};

}  // namespace lumivane
