#include "particles/PolygonSorter.h"

#include <algorithm>
#include <cstddef>

#include "core/Console.h"
#include "particles/PolygonSorting.h"
#include "scene/VertexGeometry.h"
#include "scene/ViewCulling.h"

namespace lumivane {

namespace {

// The centroid of one triangle, summed in double precision; a vertex index beyond the mesh's
// positions is reported and the triangle is placed at the origin.
Vec3 Centroid(const std::vector<Vec4>& positions, const std::uint32_t (&vertex)[3],
              std::uint32_t triangle) {
  for (std::uint32_t index : vertex)
    if (index >= positions.size()) {
      PrintError("PolygonSorter: triangle ", triangle, " uses vertex ", index, " but the mesh has ",
                 positions.size(), " vertices; it is sorted as if at the origin");
      return Vec3(0, 0, 0);
    }
  Vec3 centroid;
  for (int axis = 0; axis < 3; ++axis) {
    const double sum = static_cast<double>(positions[vertex[0]][axis]) +
                       positions[vertex[1]][axis] + positions[vertex[2]][axis];
    centroid[axis] = static_cast<float>(sum / 3.0);
  }
  return centroid;
}

}  // namespace

void PolygonSorter::Init(const VertexGeometry& mesh) {
  // Only indices the mesh really holds count, whatever its indexCount claims.
  const auto indexCount = static_cast<std::uint32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(std::max(mesh.indexCount, 0)), mesh.indices.size()));
  PrintLine("Initialize 1 - ", indexCount);
  triangleCount = indexCount / 3;
  if (triangleCount == 0) {
    // Empty device buffers cannot be shared with OpenGL; there is nothing to sort anyway.
    PrintError("PolygonSorter: the mesh has ", indexCount, " indices, not one whole triangle; ",
               "nothing to sort");
    return;
  }

  PrintLine("Create ARrays");
  centroids = std::make_unique<CudaArray<float4>>();
  depthKeys = std::make_unique<CudaArray<float>>();
  triangles = std::make_unique<CudaArray<uint3>>();
  PrintLine("Create Buffers POS");
  centroids->Init(triangleCount, false, true);
  PrintLine("Create Buffers DEPTH");
  depthKeys->Init(triangleCount, false, true);
  PrintLine("Create Buffers INDEX");
  triangles->Init(triangleCount, true, true);

  PrintLine("FOR SCHLEIFE");
  for (std::uint32_t t = 0; t < triangleCount; ++t) {
    const std::uint32_t vertex[3] = {mesh.indices[3 * t], mesh.indices[3 * t + 1],
                                     mesh.indices[3 * t + 2]};
    const Vec3 c = Centroid(mesh.positions, vertex, t);
    centroids->hostPtr[t] = make_float4(c.x, c.y, c.z, 1);
    PrintLine("tmp_vec: ", c.z);
    triangles->hostPtr[t] = make_uint3(vertex[0], vertex[1], vertex[2]);
    depthKeys->hostPtr[t] = 0;
  }

  PrintLine("COPY ARRAYS TO DEVICE");
  centroids->CopyToDevice(0, triangleCount);
  triangles->CopyToDevice(0, triangleCount);
  depthKeys->CopyToDevice(0, triangleCount);
  PrintLine("FINISHED");
}

void PolygonSorter::Sort(const Mat4& m) {
  BeginSort(m);
  ComputeSort();
  FinishSort();
}

void PolygonSorter::BeginSort(const Mat4& m) {
  if (!triangles) return;  // nothing to sort: before Init, or a mesh without a whole triangle
  view_ = m;
  centroids->Map();
  triangles->Map();
  depthKeys->Map();
}

void PolygonSorter::ComputeSort() {
  if (!triangles) return;
  CalcPolygonDepths(view_, centroids->devicePtr[0], depthKeys->devicePtr[0], triangleCount);
  SortTrianglesByDepth(triangles->devicePtr[triangles->current],
                       triangles->devicePtr[triangles->other], depthKeys->devicePtr[0],
                       triangleCount);
}

std::uint32_t PolygonSorter::LeadWithTrianglesInView(const std::vector<Vec4>& positions,
                                                     const Mat4& clipFromObject) {
  if (!triangles) return 0;
  std::vector<unsigned>& planes = vertexPlanes_;
  planes.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) planes[i] = PlanesClearlyBeyond(clipFromObject * positions[i]);
  const auto beyond = [&](std::uint32_t vertex) { return vertex < planes.size() ? planes[vertex] : 0u; };
  uint3* sorted = triangles->devicePtr[triangles->other];
  uint3* firstOutside = std::stable_partition(sorted, sorted + triangleCount, [&](const uint3& t) {
    return (beyond(t.x) & beyond(t.y) & beyond(t.z)) == 0;
  });
  return static_cast<std::uint32_t>(firstOutside - sorted);
}

void PolygonSorter::FinishSort() {
  if (!triangles) return;
  centroids->Unmap();
  triangles->Unmap();
  depthKeys->Unmap();
}

}  // namespace lumivane
