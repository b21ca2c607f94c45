#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/ConsoleCapture.h"

namespace lumivane::test {

namespace {

using Clock = std::chrono::steady_clock;

void ApplyEnvironment(const std::map<std::string, std::optional<std::string>>& environment) {
  for (const auto& [name, value] : environment) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

// In the forked child: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& command,
                       const ChildProcess::Options& options, int outFd, int errFd) {
  dup2(outFd, STDOUT_FILENO);
  dup2(errFd, STDERR_FILENO);
  const int nullFd = open("/dev/null", O_RDONLY);
  dup2(nullFd, STDIN_FILENO);
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
  ApplyEnvironment(options.environment);
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const Options& options) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    Exec(command, options, outPipe[1], errPipe[1]);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
  if (!exitStatus_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::ReadFor(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  std::string* sinks[2] = {&out_, &err_};
  if (outFd_ < 0 && errFd_ < 0) return false;
  if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return true;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
    char buffer[4096];
    const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
    if (count > 0) {
      sinks[i]->append(buffer, static_cast<size_t>(count));
    } else {
      close(fds[i].fd);
      (i == 0 ? outFd_ : errFd_) = -1;
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::WaitForLines(const std::vector<std::string>& lines,
                                std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!HasLinesInOrder(out_, lines)) {
    if (Clock::now() >= deadline || !ReadFor(std::chrono::milliseconds(100))) return false;
  }
  return true;
}

void ChildProcess::ReadDuring(std::chrono::milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline && ReadFor(std::chrono::milliseconds(50))) {
  }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (ReadFor(std::chrono::milliseconds(100)) && Clock::now() < deadline) {
  }
  int status = 0;
  while (Clock::now() < deadline) {
    rusage usage{};
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
      peakResidentKiB_ = usage.ru_maxrss;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    usleep(20000);
  }
  return std::nullopt;
}

}  // namespace lumivane::test
