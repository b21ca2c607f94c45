#include "compute/Device.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "compute/UsableCores.h"

namespace lumivane {

using compute_detail::Report;

namespace {

constexpr int deviceCount = 1;
constexpr int emulationCapability = 9999;

std::atomic<bool> glDeviceSet{false};

// The processor's nominal clock in kHz: cpufreq when the kernel offers it, else the
// "cpu MHz" of /proc/cpuinfo, else 0.
int CpuClockKhz() {
  std::ifstream cpufreq("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  long khz = 0;
  if (cpufreq >> khz && khz > 0) return static_cast<int>(khz);
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) break;
    return static_cast<int>(std::stod(line.substr(colon + 1)) * 1000.0);
  }
  return 0;
}

std::string CpuModelName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find_first_not_of(" \t:", line.find(':'));
    if (colon != std::string::npos) return line.substr(colon);
  }
  return "CPU";
}

std::size_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * pageSize : 0;
}

cudaDeviceProp EmulationDeviceProperties() {
  cudaDeviceProp properties{};
  std::snprintf(properties.name, sizeof properties.name, "Emulation device (%s)",
                CpuModelName().c_str());
  properties.totalGlobalMem = PhysicalMemoryBytes();
  properties.sharedMemPerBlock = 48 * 1024;
  properties.regsPerBlock = 32768;
  properties.warpSize = 1;
  properties.maxThreadsPerBlock = 1024;
  properties.maxThreadsDim[0] = 1024;
  properties.maxThreadsDim[1] = 1024;
  properties.maxThreadsDim[2] = 64;
  properties.maxGridSize[0] = 65535;
  properties.maxGridSize[1] = 65535;
  properties.maxGridSize[2] = 65535;
  properties.clockRate = CpuClockKhz();
  properties.totalConstMem = 64 * 1024;
  properties.major = emulationCapability;
  properties.minor = emulationCapability;
  properties.multiProcessorCount = static_cast<int>(UsableCores());
  return properties;
}

bool IsDevice(int device) { return device >= 0 && device < deviceCount; }

}  // namespace

cudaError_t cudaGetDeviceCount(int* count) {
  if (count == nullptr) return Report(cudaErrorInvalidValue);
  *count = deviceCount;
  return cudaSuccess;
}

cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device) {
  if (properties == nullptr) return Report(cudaErrorInvalidValue);
  if (!IsDevice(device)) return Report(cudaErrorInvalidDevice);
  static const cudaDeviceProp emulationDevice = EmulationDeviceProperties();
  *properties = emulationDevice;
  return cudaSuccess;
}

cudaError_t cudaSetDevice(int device) {
  return IsDevice(device) ? cudaSuccess : Report(cudaErrorInvalidDevice);
}

cudaError_t cudaGetDevice(int* device) {
  if (device == nullptr) return Report(cudaErrorInvalidValue);
  *device = 0;
  return cudaSuccess;
}

cudaError_t cudaGLSetGLDevice(int device) {
  if (!IsDevice(device)) return Report(cudaErrorInvalidDevice);
  glDeviceSet = true;
  return cudaSuccess;
}

cudaError_t cudaDeviceSynchronize() { return cudaSuccess; }

namespace compute_detail {

bool IsGlDeviceSet() { return glDeviceSet; }

}  // namespace compute_detail

}  // namespace lumivane
