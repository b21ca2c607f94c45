#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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

// A field of `cells` elements whose floats, in order, are next()'s values.
template <typename T, typename Next>
std::vector<T> FieldFrom(std::size_t cells, Next next) {
  std::vector<T> field(cells);
  for (T& v : field) {
    if constexpr (sizeof(T) == sizeof(float))
      v = next();
    else
      v = make_float4(next(), next(), next(), next());
  }
  return field;
}

// The arrays a test binds to the kernels' textures, freed with it.
class BoundArrays {
 public:
  BoundArrays() = default;
  BoundArrays(const BoundArrays&) = delete;
  BoundArrays& operator=(const BoundArrays&) = delete;
  ~BoundArrays() {
    for (cudaArray_t array : arrays_) cudaFreeArray(array);
  }

  void BindFilterTable() { Keep(BindCubicFilterTable()); }
  template <typename T>
  void Bind(texture<T, 3>& reference, const std::vector<T>& values, cudaExtent extent) {
    Keep(BindField(reference, values, extent));
  }

 private:
  void Keep(cudaArray_t array) {
    ASSERT_NE(array, nullptr) << "the runtime refused an array";
    arrays_.push_back(array);
  }
  std::vector<cudaArray_t> arrays_;
};

}  // namespace lumivane
