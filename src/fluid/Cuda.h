#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "compute/CellLaunch.h"
#include "compute/Runtime.h"
#include "core/SourceUnit.h"

// The GPU helpers that the smoke solver and the particle system share: guarded runtime calls,
// the device choice, channel formats, copies between linear buffers and arrays, texture binding,
// and the launch geometry with its cell decoding.

namespace lumivane {

// Guards a runtime call: a failure writes "<unit>(<line>) : cudaSafeCall() Runtime API error
// <number>: <text>." to standard error and ends the process with status -1 at once, releasing
// nothing. The unit is the calling source file's name without folder and extension.
#define cudaSafeCall(call) ::lumivane::CudaSafeCall((call), LUMIVANE_SOURCE_UNIT, __LINE__)

void CudaSafeCall(cudaError_t error, std::string_view sourceUnit, int line);

// Cores per multiprocessor of a compute capability, or -1 (after a console line) when unknown.
int MapSMtoCores(int major, int minor);
// The device with the highest multiprocessors x clock x cores among those given; the runtime's
// device table in GetMaxGflopsDeviceId.
int SelectMaxGflopsDevice(const std::vector<cudaDeviceProp>& devices);
int GetMaxGflopsDeviceId();

cudaChannelFormatDesc FloatChannel();
cudaChannelFormatDesc Float4Channel();

// Guarded device-to-device copies of a W x H x D field between a packed linear buffer
// (pitch W * elementSize) and an array. Inside a team (RunOnTeam) every member calls them and
// copies its share of the slices.
void CopyLinearToArray(const void* source, cudaArray_t destination, std::size_t elementSize,
                       cudaExtent extent);
void CopyArrayToLinear(cudaArray_t source, void* destination, std::size_t elementSize,
                       cudaExtent extent);

// The same copies row by row, as pieces of a fused launch (LaunchRowPieces): the rows of a
// packed field into an array, or into another packed buffer (both guarded), and a fill of rows
// with zero bytes (not guarded, as the solver's pressure fill is not).
RowPiece RowsToArray(const void* source, cudaArray_t destination, std::size_t elementSize,
                     cudaExtent extent);
RowPiece RowsToLinear(const void* source, void* destination, std::size_t elementSize,
                      cudaExtent extent);
RowPiece ZeroRows(void* buffer, std::size_t elementSize, cudaExtent extent);

// Unguarded, as texture binds are.
void BindTexture(textureReference& reference, cudaArray_const_t array,
                 const cudaChannelFormatDesc& format);
// Binds with the array's own format; binds nothing when the format cannot be read.
void BindTextureWithArrayFormat(textureReference& reference, cudaArray_const_t array);
void UnbindTexture(textureReference& reference);

// Linear filtering on every field reference; normalized, point-sampled, wrapping tex_hg.
void ConfigureTextures();

struct LaunchGeometry {
  dim3 grid;
  dim3 block;
  int bx;  // blocks per row along x; grid.x packs x and z blocks
};

LaunchGeometry ComputeLaunchGeometry(std::size_t width, std::size_t height, std::size_t depth);

// Launches a grid kernel over the extent, appending res and bx to its arguments; the launch
// status is not examined.
template <typename... Parameters, typename... Arguments>
void LaunchGridKernel(void (*kernel)(Parameters...), const cudaExtent& res,
                      const Arguments&... arguments) {
  const LaunchGeometry geometry = ComputeLaunchGeometry(res.width, res.height, res.depth);
  cudaLaunchKernel(kernel, geometry.grid, geometry.block, 0, nullptr, arguments..., res,
                   geometry.bx);
}

// The cell of a grid-kernel thread.
struct GridCell {
  unsigned int x, y, z;
  std::size_t idx;  // x + y W + z W H
  float3 centre;    // texel coordinates
};

inline GridCell MakeCell(const cudaExtent& res, unsigned int x, unsigned int y, unsigned int z) {
  return {x, y, z, x + y * res.width + z * res.width * res.height,
          make_float3(x + 0.5f, y + 0.5f, z + 0.5f)};
}

// False for the threads beyond the grid, which do nothing.
inline bool DecodeCell(const cudaExtent& res, int bx, GridCell& cell) {
  const unsigned int blocksPerRow = static_cast<unsigned int>(bx);
  const unsigned int zBlock = blockIdx.x / blocksPerRow;
  const unsigned int xBlock = blockIdx.x % blocksPerRow;
  const unsigned int x = threadIdx.x + xBlock * blockDim.x;
  const unsigned int y = threadIdx.y + blockIdx.y * blockDim.y;
  const unsigned int z = threadIdx.z + zBlock * blockDim.x;  // blocks are cubes
  if (x >= res.width || y >= res.height || z >= res.depth) return false;
  cell = MakeCell(res, x, y, z);
  return true;
}

// Grid kernels are written as bodies: plain functions Body(cell, res, arguments...) of their
// cell. As a GPU kernel a body runs on the cell its thread decodes:
template <auto Body, typename... Arguments>
void RunOnThreadCell(const cudaExtent& res, int bx, const Arguments&... arguments) {
  GridCell cell;
  if (DecodeCell(res, bx, cell)) Body(cell, res, arguments...);
}

// The body over the cells of a piece's rows: a kernel as a piece of a fused launch.
template <auto Body, typename... Arguments>
RowPiece CellKernelRows(const cudaExtent& res, const Arguments&... arguments) {
  return CellRows(res, [res, arguments...](unsigned int x, unsigned int y, unsigned int z)
                           __attribute__((always_inline)) {
    Body(MakeCell(res, x, y, z), res, arguments...);
  });
}

}  // namespace lumivane
