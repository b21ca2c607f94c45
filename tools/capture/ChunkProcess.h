#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// A process of its own for one chunk of a recording, its output read through pipes. It is sent
// SIGTERM when the recording process dies, so that no chunk outlives it.
class ChunkProcess {
 public:
  // Starts `command` with the variables added to the environment; its working directory is ours.
  ChunkProcess(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment);
  ~ChunkProcess();  // ends the process if it still runs
  ChunkProcess(const ChunkProcess&) = delete;
  ChunkProcess& operator=(const ChunkProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // The descriptors still open, for poll(): standard output, then standard error (-1 once closed).
  int OutputFd() const { return outFd_; }
  int ErrorFd() const { return errFd_; }
  // Reads what a descriptor has; the complete lines of standard output are returned.
  std::vector<std::string> ReadOutput();
  void ReadErrors();
  // The exit status once it has ended (128 + the signal's number when a signal ended it).
  std::optional<int> Ended();
  void Terminate();
  // Waits for the end after Terminate.
  int Wait();
  // The last lines it wrote on standard error.
  std::string Errors() const;

 private:
  static bool ReadInto(int& fd, std::string& text);
  void Reap(int status);

  pid_t pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  std::optional<int> exitStatus_;
};

}  // namespace lumivane
