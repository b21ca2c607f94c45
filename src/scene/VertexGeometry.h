#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scene/Geometry.h"
#include "scene/SkinBounds.h"
#include "scene/ViewCulling.h"

namespace lumivane {

// What a vertex array currently holds, kept by the renderer so that a draw only re-binds the
// attribute locations and the element buffer that changed since the array's last draw. The names
// are trusted only while no buffer has been deleted since (GlBufferDeletionCount): a new buffer
// may carry a deleted one's name while the array still reads the deleted one.
struct VertexArrayBindings {
  static constexpr int kMaxLocations = 32;
  struct Slot {
    GLuint buffer = 0;  // 0: location disabled
    int components = 0;
  };
  using Slots = std::array<Slot, kMaxLocations>;
  Slots slots{};
  GLuint elementBuffer = 0;
  std::uint64_t bufferDeletions = 0;  // the deletion count when the names were last bound
};

// A Geometry with its vertex streams kept on the CPU and uploaded once into GL buffers. Other
// parts of the system may install buffer names of their own between frames (a sorted index
// buffer, particle position and velocity buffers); every draw binds whatever is installed, and
// destruction deletes only the buffers this object created.
class VertexGeometry : public Geometry {
 public:
  // From arrays: the sets 1 and 2 are optional (empty). Streams shorter than positions are
  // padded with zeros so every buffer holds vertexCount entries.
  VertexGeometry(std::vector<Vec4> positions, std::vector<Vec3> normals,
                 const std::vector<Vec2>& texCoords, std::vector<Vec4> set1,
                 std::vector<Vec4> set2, std::vector<uint32_t> indices);
  // A skinned mesh: bone indices in set 1, bone weights in set 2, and boneCount identity
  // matrices in both bone palettes.
  VertexGeometry(std::vector<Vec4> positions, std::vector<Vec3> normals,
                 const std::vector<Vec2>& texCoords, std::vector<Vec4> boneIndices,
                 std::vector<Vec4> boneWeights, std::vector<uint32_t> indices, int boneCount);
  // A cube with per-vertex colours.
  VertexGeometry(const std::array<Vec4, 8>& positions, const std::array<Vec3, 8>& normals,
                 const std::array<Vec4, 8>& colours, const std::array<Vec2, 8>& texCoords,
                 const std::array<uint32_t, 36>& indices);
  ~VertexGeometry() override;

  // The buffer and component count an attribute code binds; false when the code binds nothing
  // (unknown code, or a stream this geometry does not have).
  bool attributeBuffer(int code, GLuint& buffer, int& components) const;
  // The box around the vertices as drawn: unknown once another position buffer is installed,
  // for points (their program grows them) and for skinned meshes (their bones move them).
  ObjectBounds drawnBounds() const;
  // Where the skinning program can move the vertices as drawn, bone indices in set 1 and weights
  // in set 2: unknown once another position or set buffer is installed, and for points.
  SkinBounds drawnSkinBounds() const;

  std::vector<Vec4> positions;
  std::vector<uint32_t> indices;
  std::vector<Vec3> normals;
  std::vector<Vec4> colours;
  std::map<int, std::vector<Vec4>> texCoordSets;
  int normalCount = 0;
  int colourCount = 0;
  int vertexCount = 0;
  int indexCount = 0;  // in point mode: the number of points drawn
  GLuint positionBuffer = 0, normalBuffer = 0, colourBuffer = 0;
  std::map<int, GLuint> texCoordBuffers;
  GLuint indexBuffer = 0;
  GLuint vertexArray = 0;
  VertexArrayBindings arrayBindings;

 private:
  void buildBuffers();
  GLuint ownBuffer(GLuint buffer);

  // The buffers this object created; installed names belong to whoever installed them.
  std::vector<GLuint> ownedBuffers_;
  GLuint builtPositionBuffer_ = 0;
  ObjectBounds builtBounds_;  // of the positions uploaded into builtPositionBuffer_
  GLuint builtSet1Buffer_ = 0, builtSet2Buffer_ = 0;
  SkinBounds builtSkinBounds_;  // of the streams uploaded into the built buffers
};

using VertexGeometryPtr = std::unique_ptr<VertexGeometry>;

// Two triangles over clip space (-1..1), texture coordinates 0..1, facing +z.
VertexGeometryPtr makeScreenQuad();
// The cube -1..1 with colours 0..1 by corner and normals along the corner directions.
VertexGeometryPtr makeUnitCube();

}  // namespace lumivane
