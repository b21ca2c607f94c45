#include "fluid/Cuda.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/Console.h"
#include "fluid/volumeRender_kernel.h"

namespace lumivane {

namespace {

constexpr int emulationCapability = 9999;

bool IsEmulationDevice(const cudaDeviceProp& device) {
  return device.major == emulationCapability && device.minor == emulationCapability;
}

cudaMemcpy3DParms FieldCopy(cudaExtent extent) {
  cudaMemcpy3DParms copy{};
  copy.srcPos = make_cudaPos(0, 0, 0);
  copy.dstPos = make_cudaPos(0, 0, 0);
  copy.extent = extent;
  copy.kind = cudaMemcpyDeviceToDevice;
  return copy;
}

cudaPitchedPtr PackedField(void* buffer, std::size_t elementSize, cudaExtent extent) {
  return make_cudaPitchedPtr(buffer, extent.width * elementSize, extent.width, extent.height);
}

// In a team each member copies its share of the slices; alone, one copy of the whole field.
template <typename Describe>
void CopyFieldSlices(cudaExtent extent, const Describe& describe) {
  ShareWork(extent.depth, [&](std::uint64_t begin, std::uint64_t end) {
    cudaMemcpy3DParms copy = FieldCopy(extent);
    copy.srcPos.z = copy.dstPos.z = begin;
    copy.extent.depth = end - begin;
    describe(copy);
    cudaSafeCall(cudaMemcpy3D(&copy));
  });
}

// The rows [begin, end) of an extent as at most three boxes of whole rows: the rest of the first
// slice, the whole slices, the start of the last slice.
template <typename Box>
void ForEachRowBox(cudaExtent extent, std::uint64_t begin, std::uint64_t end, const Box& box) {
  const std::uint64_t height = extent.height;
  while (begin < end) {
    const std::uint64_t y = begin % height, z = begin / height;
    std::uint64_t rows = std::min(end - begin, height - y), slices = 1;
    if (y == 0 && rows == height) {
      slices = (end - begin) / height;
      rows = height;
    }
    box(make_cudaPos(0, y, z), make_cudaExtent(extent.width, rows, slices));
    begin += rows * slices;
  }
}

}  // namespace

void CudaSafeCall(cudaError_t error, std::string_view sourceUnit, int line) {
  if (error == cudaSuccess) return;
  PrintError(sourceUnit, "(", line, ") : cudaSafeCall() Runtime API error ",
             static_cast<int>(error), ": ", cudaGetErrorString(error), ".");
  std::_Exit(-1);
}

int MapSMtoCores(int major, int minor) {
  struct Entry {
    int key, cores;
  };
  static constexpr Entry table[] = {{0x10, 8}, {0x11, 8}, {0x12, 8}, {0x13, 8},
                                    {0x20, 32}, {0x21, 48}};
  const int key = major * 16 + minor;
  for (const Entry& entry : table)
    if (entry.key == key) return entry.cores;
  PrintLine("MapSMtoCores undefined SMversion ", major, ".", minor, "!");
  return -1;
}

int SelectMaxGflopsDevice(const std::vector<cudaDeviceProp>& devices) {
  int bestMajor = 0;
  for (const cudaDeviceProp& device : devices)
    if (device.major > 0 && device.major < emulationCapability && device.major >= bestMajor)
      bestMajor = device.major;

  int best = 0;
  std::int32_t bestPerf = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const cudaDeviceProp& device = devices[i];
    const int cores = IsEmulationDevice(device) ? 1 : MapSMtoCores(device.major, device.minor);
    // The figure is a 32-bit product, wrapping as the original arithmetic does.
    const auto perf = static_cast<std::int32_t>(static_cast<std::int64_t>(device.multiProcessorCount) *
                                                device.clockRate * cores);
    if (perf > bestPerf && (bestMajor <= 2 || device.major == bestMajor)) {
      best = static_cast<int>(i);
      bestPerf = perf;
    }
  }
  return best;
}

int GetMaxGflopsDeviceId() {
  int count = 0;
  cudaGetDeviceCount(&count);
  if (count <= 0) return 0;
  std::vector<cudaDeviceProp> devices(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) cudaGetDeviceProperties(&devices[i], i);
  return SelectMaxGflopsDevice(devices);
}

cudaChannelFormatDesc FloatChannel() {
  return cudaCreateChannelDesc(32, 0, 0, 0, cudaChannelFormatKindFloat);
}

cudaChannelFormatDesc Float4Channel() {
  return cudaCreateChannelDesc(32, 32, 32, 32, cudaChannelFormatKindFloat);
}

void CopyLinearToArray(const void* source, cudaArray_t destination, std::size_t elementSize,
                       cudaExtent extent) {
  CopyFieldSlices(extent, [&](cudaMemcpy3DParms& copy) {
    copy.srcPtr = PackedField(const_cast<void*>(source), elementSize, extent);  // read only
    copy.dstArray = destination;
  });
}

void CopyArrayToLinear(cudaArray_t source, void* destination, std::size_t elementSize,
                       cudaExtent extent) {
  CopyFieldSlices(extent, [&](cudaMemcpy3DParms& copy) {
    copy.srcArray = source;
    copy.dstPtr = PackedField(destination, elementSize, extent);
  });
}

RowPiece RowsToArray(const void* source, cudaArray_t destination, std::size_t elementSize,
                     cudaExtent extent) {
  return [=](std::uint64_t begin, std::uint64_t end) {
    ForEachRowBox(extent, begin, end, [&](cudaPos position, cudaExtent box) {
      cudaMemcpy3DParms copy = FieldCopy(box);
      copy.srcPos = copy.dstPos = position;
      copy.srcPtr = PackedField(const_cast<void*>(source), elementSize, extent);  // read only
      copy.dstArray = destination;
      cudaSafeCall(cudaMemcpy3D(&copy));
    });
  };
}

RowPiece RowsToLinear(const void* source, void* destination, std::size_t elementSize,
                      cudaExtent extent) {
  const std::size_t rowBytes = extent.width * elementSize;
  return [=](std::uint64_t begin, std::uint64_t end) {
    cudaSafeCall(cudaMemcpy(static_cast<unsigned char*>(destination) + begin * rowBytes,
                            static_cast<const unsigned char*>(source) + begin * rowBytes,
                            (end - begin) * rowBytes, cudaMemcpyDeviceToDevice));
  };
}

RowPiece ZeroRows(void* buffer, std::size_t elementSize, cudaExtent extent) {
  const std::size_t rowBytes = extent.width * elementSize;
  return [=](std::uint64_t begin, std::uint64_t end) {
    cudaSafeCall(cudaMemset(static_cast<unsigned char*>(buffer) + begin * rowBytes, 0, (end - begin) * rowBytes));
  };
}

void BindTexture(textureReference& reference, cudaArray_const_t array,
                 const cudaChannelFormatDesc& format) {
  cudaBindTextureToArray(&reference, array, &format);
}

void BindTextureWithArrayFormat(textureReference& reference, cudaArray_const_t array) {
  cudaChannelFormatDesc format{};
  if (cudaGetChannelDesc(&format, array) != cudaSuccess) return;
  cudaBindTextureToArray(&reference, array, &format);
}

void UnbindTexture(textureReference& reference) { cudaUnbindTexture(&reference); }

void ConfigureTextures() {
  for (textureReference* field : FieldTextures()) field->filterMode = cudaFilterModeLinear;
  tex_hg.normalized = 1;
  tex_hg.filterMode = cudaFilterModePoint;
  tex_hg.addressMode[0] = cudaAddressModeWrap;
}

LaunchGeometry ComputeLaunchGeometry(std::size_t width, std::size_t height, std::size_t depth) {
  auto blocks = [](std::size_t extent) {
    return static_cast<unsigned int>(extent / 8 + (extent % 8 != 0 ? 1 : 0));
  };
  LaunchGeometry geometry;
  geometry.block = dim3(8, 8, 8);
  geometry.bx = static_cast<int>(std::ceil(static_cast<float>(width) / 8.0f));
  geometry.grid = dim3(blocks(width) * blocks(depth), blocks(height), 1);
  return geometry;
}

}  // namespace lumivane
