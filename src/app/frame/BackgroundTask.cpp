#include "app/frame/BackgroundTask.h"

#include <omp.h>

#include <utility>

namespace lumivane {

BackgroundTask::~BackgroundTask() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundTask::Start(std::function<void()> job) {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    threadLimit_ = omp_get_max_threads();
    busy_ = true;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  changed_.notify_all();
}

void BackgroundTask::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void BackgroundTask::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;
    std::function<void()> job = std::move(job_);
    omp_set_num_threads(threadLimit_);
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace lumivane
