#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "particles/CudaArray.h"

namespace lumivane {

class VertexGeometry;

// Orders the triangles of one triangle-list mesh from the farthest to the nearest for a view,
// on the device, into a GL buffer the renderer then uses as the mesh's element buffer. Each
// Sort starts again from the mesh order, so the result depends only on the matrix.
class PolygonSorter {
 public:
  // Centroids (in double precision, stored as float), mesh-order triples and zero keys, from the
  // mesh's CPU arrays. Needs the GL context current and the compute device chosen for GL. A
  // mesh without a whole triangle is reported and leaves the sorter empty.
  void Init(const VertexGeometry& mesh);
  // m = projection x view x model. Leaves every array unmapped.
  void Sort(const Mat4& m);
  // The same sort in three parts, so that the computing can run on another thread while the GL
  // thread draws what does not use the mesh: BeginSort maps the arrays (GL thread), ComputeSort
  // orders the triangles (any thread), FinishSort unmaps them (GL thread).
  void BeginSort(const Mat4& m);
  void ComputeSort();
  void FinishSort();
  // After ComputeSort, before FinishSort (any thread): moves the triangles that lie wholly beyond
  // one plane of the clip volume under clipFromObject behind the others, each group in its
  // sorted order, and returns how many lead: all that a draw for that view needs. positions: the
  // mesh's, in object space; a triangle naming a vertex beyond them is kept.
  std::uint32_t LeadWithTrianglesInView(const std::vector<Vec4>& positions, const Mat4& clipFromObject);
  // The element buffer with the triples in sorted order; 0 when there is nothing to sort (a
  // mesh without a whole triangle), and the mesh keeps its own.
  GLuint SortedIndexBuffer() const { return triangles ? triangles->bufferId[triangles->other] : 0; }

  std::unique_ptr<CudaArray<float4>> centroids;  // (x, y, z, 1) in object space
  std::unique_ptr<CudaArray<float>> depthKeys;
  std::unique_ptr<CudaArray<uint3>> triangles;  // current: mesh order; other: sorted
  std::uint32_t triangleCount = 0;

 private:
  Mat4 view_;  // of the sort begun
  std::vector<unsigned> vertexPlanes_;  // LeadWithTrianglesInView's, kept from frame to frame
};

}  // namespace lumivane
