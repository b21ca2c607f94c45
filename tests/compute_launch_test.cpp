#include <gtest/gtest.h>

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "compute/Device.h"
#include "compute/DeviceMemory.h"
#include "compute/Launch.h"
#include "compute/ThreadPolicy.h"
#include "compute/UsableCores.h"

namespace lumivane {
namespace {

struct ThreadRecord {
  uint3 block, thread, blockDims, gridDims;
  int visits;
};

void RecordThread(ThreadRecord* records) {
  const unsigned blockLinear = blockIdx.x + gridDim.x * (blockIdx.y + gridDim.y * blockIdx.z);
  const unsigned threadLinear = threadIdx.x + blockDim.x * (threadIdx.y + blockDim.y * threadIdx.z);
  ThreadRecord& r = records[blockLinear * blockDim.x * blockDim.y * blockDim.z + threadLinear];
  r.block = blockIdx;
  r.thread = threadIdx;
  r.blockDims = blockDim;
  r.gridDims = gridDim;
  r.visits += 1;
}

TEST(GridLaunch, EveryThreadOfEveryBlockRunsOnceBeforeReturn) {
  const dim3 grid(3, 2, 2), block(4, 2, 3);
  const std::size_t count = 3 * 2 * 2 * 4 * 2 * 3;
  ThreadRecord* records = nullptr;
  ASSERT_EQ(cudaMalloc(&records, count * sizeof(ThreadRecord)), cudaSuccess);
  ASSERT_EQ(cudaLaunchKernel(RecordThread, grid, block, 0, nullptr, records), cudaSuccess);
  std::vector<ThreadRecord> host(count);
  ASSERT_EQ(cudaMemcpy(host.data(), records, count * sizeof(ThreadRecord), cudaMemcpyDeviceToHost),
            cudaSuccess);
  for (std::size_t i = 0; i < count; ++i) {
    const ThreadRecord& r = host[i];
    ASSERT_EQ(r.visits, 1) << i;
    EXPECT_EQ(r.gridDims.x, 3u);
    EXPECT_EQ(r.gridDims.z, 2u);
    EXPECT_EQ(r.blockDims.y, 2u);
    EXPECT_EQ(r.blockDims.z, 3u);
    EXPECT_EQ(i, ((r.block.x + 3 * (r.block.y + 2 * r.block.z)) * 24) +
                     (r.thread.x + 4 * (r.thread.y + 2 * r.thread.z)));
  }
  cudaFree(records);
}

void CountThread(int* counter) {
#pragma omp atomic
  *counter += 1;
}

TEST(GridLaunch, InvalidGeometryRunsNothing) {
  struct Case {
    dim3 grid, block;
    std::size_t shared;
    cudaError_t expected;
  };
  const Case cases[] = {
      {dim3(1), dim3(8, 8, 8), 0, cudaSuccess},
      {dim3(0), dim3(8), 0, cudaErrorInvalidConfiguration},
      {dim3(1), dim3(0), 0, cudaErrorInvalidConfiguration},
      {dim3(1), dim3(32, 32, 2), 0, cudaErrorInvalidConfiguration},
      {dim3(1), dim3(1, 1, 65), 0, cudaErrorInvalidConfiguration},
      {dim3(70000), dim3(1), 0, cudaErrorInvalidConfiguration},
      {dim3(1), dim3(1), 16, cudaErrorInvalidValue},
  };
  for (const Case& c : cases) {
    int counter = 0;
    EXPECT_EQ(cudaLaunchKernel(CountThread, c.grid, c.block, c.shared, nullptr, &counter),
              c.expected);
    EXPECT_EQ(counter, c.expected == cudaSuccess
                           ? static_cast<int>(c.grid.x * c.block.x * c.block.y * c.block.z)
                           : 0);
  }
}

// Each block takes a moment, so that a dynamic schedule cannot hand every block to one thread.
void RecordWorker(int* workers) {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  workers[blockIdx.x] = omp_get_thread_num();
}

TEST(GridLaunch, BlocksSpreadOverHostThreads) {
  if (omp_get_max_threads() < 2) GTEST_SKIP() << "one host thread";
  // Teams follow the machine's load by default; a busy machine could leave one thread.
  const int dynamic = omp_get_dynamic();
  omp_set_dynamic(0);
  std::vector<int> workers(256, -1);
  ASSERT_EQ(cudaLaunchKernel(RecordWorker, dim3(256), dim3(1), 0, nullptr, workers.data()),
            cudaSuccess);
  omp_set_dynamic(dynamic);
  bool several = false;
  for (int worker : workers) several = several || worker != workers[0];
  EXPECT_TRUE(several);
}

TEST(TeamSize, OneThreadPerShareOfWorkWithinTheLimit) {
  const int limit = omp_get_max_threads();
  struct Case {
    std::uint64_t units, unitsPerThread;
    int expected;
  };
  const Case cases[] = {
      {0, 1, 1},          {1, 1, 1},
      {3, 1, std::min(3, limit)},
      {64, 1, std::min(64, limit)},  // the smoke grid's blocks
      {65535, 65536, 1},  {2 * 65536, 65536, std::min(2, limit)},
      {1ull << 40, 65536, limit},    {5, 0, std::min(5, limit)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TeamSize(c.units, c.unitsPerThread), c.expected) << c.units << " / " << c.unitsPerThread;
}

// Team sizes do not depend on the machine's load, so neither does any run.
TEST(GridLaunch, TeamsKeepTheirSizeUnderLoad) {
  if (std::getenv("OMP_DYNAMIC") != nullptr) GTEST_SKIP() << "OMP_DYNAMIC decides";
  EXPECT_EQ(omp_get_dynamic(), 0);
}

int teamOfLastBlock = 0;
void RecordTeam() { teamOfLastBlock = omp_get_num_threads(); }

TEST(GridLaunch, OneBlockRunsOnTheCallingThread) {
  ASSERT_EQ(cudaLaunchKernel(RecordTeam, dim3(1), dim3(8, 8, 8), 0, nullptr), cudaSuccess);
  EXPECT_EQ(teamOfLastBlock, 1);
}

// A process held to some cores (taskset, a container) counts those, not the machine's; the
// device reports as many multiprocessors (IsTheCpu).
TEST(EmulationDevice, CountsTheCoresTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &all)) {
      CPU_SET(core, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = UsableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
}

TEST(EmulationDevice, IsTheCpu) {
  int count = 0;
  ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
  EXPECT_EQ(count, 1);
  cudaDeviceProp properties{};
  ASSERT_EQ(cudaGetDeviceProperties(&properties, 0), cudaSuccess);
  EXPECT_EQ(properties.major, 9999);
  EXPECT_EQ(properties.minor, 9999);
  EXPECT_EQ(properties.multiProcessorCount, static_cast<int>(UsableCores()));
  EXPECT_GT(properties.clockRate, 0) << "CPU clock in kHz";
  EXPECT_GE(properties.maxThreadsPerBlock, 512);
  EXPECT_NE(std::string(properties.name), "");
  EXPECT_EQ(cudaGetDeviceProperties(&properties, 1), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaGetDeviceProperties(&properties, -1), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaSetDevice(1), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaGLSetGLDevice(2), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaSetDevice(0), cudaSuccess);
}

}  // namespace
}  // namespace lumivane
