#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lumivane {

// One job at a time on a thread of its own that lives as long as the object, so that the frame
// can draw while the job runs. The job runs with the caller's OpenMP thread limit.
class BackgroundTask {
 public:
  BackgroundTask() = default;
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Starts job() after any job still running; the thread is made on first use.
  void Start(std::function<void()> job);
  // Returns once the last job started has finished; at once when there is none.
  void Wait();

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  int threadLimit_ = 1;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lumivane
