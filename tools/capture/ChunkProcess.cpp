/*
 * Runs a command as a child process, gathering its standard output as lines and the tail of its
 * standard error through one pipe each. The constructor forks, ReadOutput and ReadErrors drain the
 * pipes, and Ended or Wait collects the exit status. Once exitStatus_ is set, pid_ is neither
 * signalled nor waited for again, since the system may reuse a reaped pid.
 */
#include "capture/ChunkProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lumivane {
namespace {

// What is kept of a chunk's standard error for the message when it fails.
constexpr size_t kKeptErrorBytes = 4096;

// In the forked child: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                       int outFd, int errFd) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The copies dup2 makes lack close-on-exec, so they survive execv while the original pipe ends
  // close.
  dup2(outFd, STDOUT_FILENO);
  dup2(errFd, STDERR_FILENO);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited from
  // the parent.
  _exit(127);
}

}  // namespace

ChunkProcess::ChunkProcess(const std::vector<std::string>& command,
                           const std::map<std::string, std::string>& environment) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) Exec(command, environment, outPipe[1], errPipe[1]);
  // While the parent held these write ends, its reads would never see end of file. After a failed
  // fork they see it at once, and Wait returns 127.
  close(outPipe[1]);
  close(errPipe[1]);
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
}

ChunkProcess::~ChunkProcess() {
  if (pid_ > 0 && !exitStatus_) {
    Terminate();
    Wait();
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChunkProcess::ReadInto(int& fd, std::string& text) {
  char buffer[4096];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  if (count > 0) {
    text.append(buffer, static_cast<size_t>(count));
    return true;
  }
  close(fd);
  fd = -1;
  return false;
}

std::vector<std::string> ChunkProcess::ReadOutput() {
  std::vector<std::string> lines;
  // Makes one read, which blocks while the pipe is open but empty. From "ab\ncd" it returns "ab"
  // and keeps "cd" in out_ for the next call.
  if (outFd_ < 0 || !ReadInto(outFd_, out_)) return lines;
  size_t end;
  while ((end = out_.find('\n')) != std::string::npos) {
    lines.push_back(out_.substr(0, end));
    out_.erase(0, end + 1);
  }
  return lines;
}

void ChunkProcess::ReadErrors() {
  if (errFd_ >= 0 && ReadInto(errFd_, err_) && err_.size() > kKeptErrorBytes)
    err_.erase(0, err_.size() - kKeptErrorBytes);
}

void ChunkProcess::Reap(int status) {
  // Death by a signal maps as in a shell: SIGTERM, 15, gives 143.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> ChunkProcess::Ended() {
  int status = 0;
  if (!exitStatus_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) Reap(status);
  return exitStatus_;
}

void ChunkProcess::Terminate() {
  if (pid_ > 0 && !exitStatus_) kill(pid_, SIGTERM);
}

int ChunkProcess::Wait() {
  int status = 0;
  while (!exitStatus_ && pid_ > 0) {
    const pid_t waited = waitpid(pid_, &status, 0);
    if (waited == pid_) Reap(status);
    if (waited < 0 && errno != EINTR) exitStatus_ = 127;
  }
  return exitStatus_.value_or(127);
}

std::string ChunkProcess::Errors() const {
  std::string errors = err_;
  while (!errors.empty() && errors.back() == '\n') errors.pop_back();
  return errors;
}

}  // namespace lumivane
