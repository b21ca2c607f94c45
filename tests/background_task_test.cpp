// The frame's background thread: jobs run one after the other, Wait returns only after the last
// one started has finished, and a job runs with the caller's OpenMP thread limit.

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/frame/BackgroundTask.h"

namespace lumivane {
namespace {

TEST(BackgroundTask, WaitReturnsAfterTheJobAndJobsRunInOrder) {
  BackgroundTask task;
  task.Wait();  // nothing started yet
  std::atomic<int> value{0};
  for (int i = 1; i <= 5; ++i) {
    task.Start([&value, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      value = value * 10 + i;
    });
    if (i % 2 == 0) task.Wait();
  }
  task.Wait();
  EXPECT_EQ(value.load(), 12345);
}

TEST(BackgroundTask, AJobRunsOnItsOwnThreadWithTheCallersThreadLimit) {
  const int previous = omp_get_max_threads();
  omp_set_num_threads(3);
  BackgroundTask task;
  int limit = 0;
  std::thread::id ranOn;
  task.Start([&] {
    limit = omp_get_max_threads();
    ranOn = std::this_thread::get_id();
  });
  task.Wait();
  omp_set_num_threads(previous);
  EXPECT_EQ(limit, 3);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace lumivane
