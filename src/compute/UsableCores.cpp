#include "compute/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace lumivane {

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace lumivane
