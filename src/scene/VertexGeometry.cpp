#include "scene/VertexGeometry.h"

#include "core/Console.h"
#include "core/ContentVersions.h"
#include "core/GlBufferDeletion.h"
#include "core/GlDiagnostics.h"
#include "scene/SemanticCodes.h"

namespace lumivane {

namespace {

template <typename T>
std::vector<T> PaddedTo(std::vector<T> stream, size_t count) {
  stream.resize(count);
  return stream;
}

std::vector<Vec4> AsTexCoordSet(const std::vector<Vec2>& texCoords, size_t count) {
  std::vector<Vec4> set(count);
  for (size_t i = 0; i < count && i < texCoords.size(); ++i)
    set[i] = {texCoords[i].x, texCoords[i].y, 0, 0};
  return set;
}

// A buffer holding the stream, set up as the bound vertex array's attribute.
template <typename T>
GLuint NewArrayBuffer(const std::vector<T>& stream, GLuint attribute, int components) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(T)), stream.data(),
               GL_DYNAMIC_DRAW);
  MarkBufferWritten(buffer);
  glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(attribute);
  return buffer;
}

MaterialPtr DefaultBuilderMaterial() {
  auto material = std::make_shared<Material>();
  material->emissive = {1, 1, 1, 1};
  material->ambient = {0.1f, 0.1f, 0.1f, 1};
  material->diffuse = {0.8f, 0.8f, 0.8f, 1};
  material->specular = {1, 1, 1, 1};
  material->shininess = 1;
  return material;
}

}  // namespace

VertexGeometry::VertexGeometry(std::vector<Vec4> positions_, std::vector<Vec3> normals_,
                               const std::vector<Vec2>& texCoords, std::vector<Vec4> set1,
                               std::vector<Vec4> set2, std::vector<uint32_t> indices_)
    : positions(std::move(positions_)), indices(std::move(indices_)) {
  const size_t n = positions.size();
  normals = PaddedTo(std::move(normals_), n);
  texCoordSets[0] = AsTexCoordSet(texCoords, n);
  if (!set1.empty()) texCoordSets[1] = PaddedTo(std::move(set1), n);
  if (!set2.empty()) texCoordSets[2] = PaddedTo(std::move(set2), n);
  vertexCount = normalCount = static_cast<int>(n);
  indexCount = static_cast<int>(indices.size());
  PrintLine("VertSize: ", vertexCount);
  PrintLine("TrigSize: ", indexCount);
  buildBuffers();
}

VertexGeometry::VertexGeometry(std::vector<Vec4> positions_, std::vector<Vec3> normals_,
                               const std::vector<Vec2>& texCoords, std::vector<Vec4> boneIndices,
                               std::vector<Vec4> boneWeights, std::vector<uint32_t> indices_,
                               int boneCount_)
    : VertexGeometry(std::move(positions_), std::move(normals_), texCoords,
                     std::move(boneIndices), std::move(boneWeights), std::move(indices_)) {
  boneCount = boneCount_ > 0 ? boneCount_ : 0;
  bones.assign(boneCount, Mat4());
  oldBones.assign(boneCount, Mat4());
}

VertexGeometry::VertexGeometry(const std::array<Vec4, 8>& positions_,
                               const std::array<Vec3, 8>& normals_,
                               const std::array<Vec4, 8>& colours_,
                               const std::array<Vec2, 8>& texCoords,
                               const std::array<uint32_t, 36>& indices_)
    : positions(positions_.begin(), positions_.end()),
      indices(indices_.begin(), indices_.end()),
      normals(normals_.begin(), normals_.end()),
      colours(colours_.begin(), colours_.end()) {
  texCoordSets[0] = AsTexCoordSet({texCoords.begin(), texCoords.end()}, 8);
  vertexCount = normalCount = colourCount = 8;
  indexCount = 36;
  PrintLine("VertSize: ", vertexCount);
  PrintLine("TrigSize: ", indexCount);
  PrintLine("bevor init");
  buildBuffers();
}

VertexGeometry::~VertexGeometry() {
  if (!ownedBuffers_.empty())
    DeleteGlBuffers(static_cast<GLsizei>(ownedBuffers_.size()), ownedBuffers_.data());
  if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
}

// The attribute indices chosen here only set up the vertex array's first state: every draw binds
// each buffer to the location the program reports for its code.
void VertexGeometry::buildBuffers() {
  PrintLine("BuildVBO");
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  GLuint attribute = 0;
  auto attach = [&](const auto& stream, int components) {
    const GLuint buffer = ownBuffer(NewArrayBuffer(stream, attribute, components));
    arrayBindings.slots[attribute++] = {buffer, components};
    return buffer;
  };
  positionBuffer = builtPositionBuffer_ = attach(positions, 4);
  builtBounds_ = BoundsOf(positions);
  CheckGLError();
  if (normalCount != 0) normalBuffer = attach(normals, 3);
  PrintLine("m_normal_count coords created ");
  if (colourCount != 0) colourBuffer = attach(colours, 4);
  PrintLine("m_color_count coords created ");
  for (const auto& [set, stream] : texCoordSets) texCoordBuffers[set] = attach(stream, 4);
  if (texCoordSets.count(1) && texCoordSets.count(2)) {
    builtSet1Buffer_ = texCoordBuffers[1];
    builtSet2Buffer_ = texCoordBuffers[2];
    builtSkinBounds_ = SkinBoundsOf(positions, texCoordSets[1], texCoordSets[2]);
  }
  PrintLine("texture coords created ");
  PrintLine("animation created ");
  glGenBuffers(1, &indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ownBuffer(indexBuffer));
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_DYNAMIC_DRAW);
  MarkBufferWritten(indexBuffer);
  arrayBindings.elementBuffer = indexBuffer;
  CheckGLError();
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  PrintLine("VBO builded");
}

GLuint VertexGeometry::ownBuffer(GLuint buffer) {
  ownedBuffers_.push_back(buffer);
  return buffer;
}

bool VertexGeometry::attributeBuffer(int code, GLuint& buffer, int& components) const {
  auto texCoordBuffer = [this](int set) {
    const auto found = texCoordBuffers.find(set);
    return found != texCoordBuffers.end() ? found->second : 0u;
  };
  switch (code) {
    case kAttributePosition:
      buffer = positionBuffer, components = 4;
      break;
    case kAttributeNormal:
      buffer = normalCount != 0 ? normalBuffer : 0, components = 3;
      break;
    case kAttributeTexCoord:
      buffer = texCoordBuffer(0), components = 4;
      break;
    case kAttributeColour:
      buffer = colourCount != 0 ? colourBuffer : 0, components = 4;
      break;
    case kAttributeSet1:
      buffer = texCoordBuffer(1), components = 4;
      break;
    case kAttributeSet2:
      buffer = texCoordBuffer(2), components = 4;
      break;
    default:
      return false;
  }
  return buffer != 0;
}

ObjectBounds VertexGeometry::drawnBounds() const {
  const bool built = positionBuffer == builtPositionBuffer_ && drawMode == kTriangles;
  return built && boneCount == 0 ? builtBounds_ : ObjectBounds();
}

SkinBounds VertexGeometry::drawnSkinBounds() const {
  GLuint set1 = 0, set2 = 0;
  int components = 0;
  attributeBuffer(kAttributeSet1, set1, components);
  attributeBuffer(kAttributeSet2, set2, components);
  const bool built = positionBuffer == builtPositionBuffer_ && drawMode == kTriangles && builtSet1Buffer_ != 0 &&
                     set1 == builtSet1Buffer_ && set2 == builtSet2Buffer_;
  return built ? builtSkinBounds_ : SkinBounds();
}

VertexGeometryPtr makeScreenQuad() {
  auto quad = std::make_unique<VertexGeometry>(
      std::vector<Vec4>{{-1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1}, {1, -1, 0, 1}},
      std::vector<Vec3>(4, Vec3(0, 0, 1)), std::vector<Vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}},
      std::vector<Vec4>(), std::vector<Vec4>(), std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
  quad->material = DefaultBuilderMaterial();
  return quad;
}

VertexGeometryPtr makeUnitCube() {
  std::array<Vec4, 8> positions, colours;
  std::array<Vec3, 8> normals;
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner((k & 4) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f, (k & 1) ? 1.0f : 0.0f);
    const Vec3 position = corner * 2.0f - Vec3(1, 1, 1);
    positions[k] = Vec4(position, 1);
    colours[k] = Vec4(corner, 1);
    normals[k] = position;
  }
  const std::array<Vec2, 8> texCoords = {
      Vec2(0, 0), Vec2(0, 1), Vec2(0, 0), Vec2(0, 1), Vec2(1, 0), Vec2(1, 1), Vec2(1, 0), Vec2(1, 1)};
  const std::array<uint32_t, 36> indices = {6, 2, 3, 6, 3, 7, 5, 1, 0, 5, 0, 4, 7, 3, 1, 7, 1, 5,
                                            4, 0, 2, 4, 2, 6, 3, 2, 0, 3, 0, 1, 6, 7, 5, 6, 5, 4};
  auto cube = std::make_unique<VertexGeometry>(positions, normals, colours, texCoords, indices);
  cube->material = DefaultBuilderMaterial();
  return cube;
}

}  // namespace lumivane
