#pragma once

#include <vector>

#include "compute/Runtime.h"
#include "fluid/Cuda.h"

namespace lumivane {

// Uploads the cubic filter's weight table and binds it to the kernels' tex_hg, as the solver's
// set-up does; returns the array (the caller frees it) or nullptr when the runtime refused.
cudaArray_t BindCubicFilterTable();

// Uploads a field of the given extent into a 3D array and binds it to the reference; returns the
// array (the caller frees it) or nullptr when the runtime refused.
template <typename T>
cudaArray_t BindField(texture<T, 3>& reference, const std::vector<T>& values, cudaExtent extent) {
  const cudaChannelFormatDesc format = sizeof(T) == 4 ? FloatChannel() : Float4Channel();
  cudaArray_t array = nullptr;
  if (cudaMalloc3DArray(&array, &format, extent) != cudaSuccess) return nullptr;
  if (cudaMemcpyToArray(array, 0, 0, values.data(), values.size() * sizeof(T),
                        cudaMemcpyHostToDevice) != cudaSuccess) {
    cudaFreeArray(array);
    return nullptr;
  }
  BindTexture(reference, array, format);
  return array;
}

}  // namespace lumivane
