#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivane::test {

// A program started with its standard output and error captured, for tests of whole processes.
class ChildProcess {
 public:
  struct Options {
    std::string workingDirectory;
    // Variables to set (a value) or remove (nullopt) in the child's environment.
    std::map<std::string, std::optional<std::string>> environment;
  };

  ChildProcess(const std::vector<std::string>& command, const Options& options);
  ~ChildProcess();  // kills the process if it is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads until standard output has lines starting with `lines`, in order (HasLinesInOrder);
  // false on exit or timeout.
  bool WaitForLines(const std::vector<std::string>& lines, std::chrono::seconds timeout);
  // Collects what the process writes for that long, so that its pipes do not fill up while the
  // test waits on something else.
  void ReadDuring(std::chrono::milliseconds duration);
  // Waits for the exit, killing the process after the timeout; the exit status, or nullopt when
  // it had to be killed.
  std::optional<int> WaitForExit(std::chrono::seconds timeout);

  // The most memory the process held at once, known after WaitForExit saw it end.
  long peakResidentKiB() const { return peakResidentKiB_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is available within `timeout`; false once both streams are closed.
  bool ReadFor(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::optional<int> exitStatus_;
  long peakResidentKiB_ = 0;
};

}  // namespace lumivane::test
