#include "support/FluidTestTextures.h"

#include <vector>

#include "fluid/CubicFilter.h"
#include "fluid/Cuda.h"
#include "fluid/volumeRender_kernel.h"

namespace lumivane {

cudaArray_t BindCubicFilterTable() {
  std::vector<float4> table(cubicFilterEntries);
  for (int i = 0; i < cubicFilterEntries; ++i) {
    const Vec4 hg = ComputeCubicFilterEntry(i).hg;
    table[i] = make_float4(hg.x, hg.y, hg.z, hg.w);
  }
  const cudaChannelFormatDesc format = Float4Channel();
  cudaArray_t array = nullptr;
  if (cudaMallocArray(&array, &format, cubicFilterEntries) != cudaSuccess) return nullptr;
  if (cudaMemcpyToArray(array, 0, 0, table.data(), table.size() * sizeof(float4),
                        cudaMemcpyHostToDevice) != cudaSuccess) {
    cudaFreeArray(array);
    return nullptr;
  }
  BindTextureWithArrayFormat(tex_hg, array);
  return array;
}

}  // namespace lumivane
