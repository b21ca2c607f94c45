#include <cstddef>
#include <type_traits>
#include <vector>

#include "fluid/Cuda.h"
#include "fluid/CudaFluid.h"

namespace lumivane {
namespace {

using Block = std::vector<unsigned char>;

cudaPitchedPtr HostRows(const Block& block, std::size_t elementSize, cudaExtent extent) {
  return make_cudaPitchedPtr(const_cast<unsigned char*>(block.data()), elementSize * extent.width, extent.width,
                             extent.height);
}

Block BufferContents(const void* buffer, std::size_t bytes) {
  Block block(bytes);
  cudaSafeCall(cudaMemcpy(block.data(), buffer, bytes, cudaMemcpyDeviceToHost));
  return block;
}

Block ArrayContents(cudaArray_t array, std::size_t elementSize, cudaExtent extent) {
  Block block(elementSize * extent.width * extent.height * extent.depth);
  cudaMemcpy3DParms copy{};
  copy.srcArray = array;
  copy.dstPtr = HostRows(block, elementSize, extent);
  copy.extent = extent;
  copy.kind = cudaMemcpyDeviceToHost;
  cudaSafeCall(cudaMemcpy3D(&copy));
  return block;
}

void FillArray(cudaArray_t array, const Block& block, std::size_t elementSize, cudaExtent extent) {
  cudaMemcpy3DParms copy{};
  copy.srcPtr = HostRows(block, elementSize, extent);
  copy.dstArray = array;
  copy.extent = extent;
  copy.kind = cudaMemcpyHostToDevice;
  cudaSafeCall(cudaMemcpy3D(&copy));
}

}  // namespace

template <typename Visit>
void CudaFluid::ForEachField(Visit&& visit) const {
  for (const auto* field : {&velocity, &obstacles, &obstacleVelocities, &vorticity, &velPhi, &velPhi1, &velPhiBar})
    visit(*field);
  for (const auto* field : {&density, &pressure, &pressureSwap, &divergence, &densPhi, &densPhi1, &densPhiBar})
    visit(*field);
}

// The arrays count as much as the buffers: a step reads arrays that the previous one left
// behind the buffers (the density array lags by the emitters' injection). The centre samples
// are not kept: each step writes them before it reads them.
CudaFluid::State CudaFluid::Keep() const {
  State state;
  ForEachField([&](const auto& field) {
    using Element = std::remove_pointer_t<decltype(field.buffer)>;
    if (field.buffer) state.blocks.push_back(BufferContents(field.buffer, Cells() * sizeof(Element)));
    state.blocks.push_back(ArrayContents(field.array, sizeof(Element), res));
  });
  state.stepCount = stepCount;
  return state;
}

void CudaFluid::Restore(const State& state) {
  std::size_t next = 0;
  ForEachField([&](const auto& field) {
    using Element = std::remove_pointer_t<decltype(field.buffer)>;
    if (field.buffer) {
      const Block& block = state.blocks[next++];
      cudaSafeCall(cudaMemcpy(field.buffer, block.data(), block.size(), cudaMemcpyHostToDevice));
    }
    FillArray(field.array, state.blocks[next++], sizeof(Element), res);
  });
  stepCount = state.stepCount;
}

}  // namespace lumivane
