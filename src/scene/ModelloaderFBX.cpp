#include "scene/ModelloaderFBX.h"

#include "core/Console.h"
#include "scene/FbxCornerStreams.h"
#include "scene/Skinning.h"
#include "scene/VertexWelding.h"

namespace lumivane {
namespace {

Vec4 colourWithFactor(const fbx::FbxProperties& p, const char* colour, const fbx::DVec3& fallback,
                      const char* factor) {
  const fbx::DVec3 c = p.vector(colour, fallback);
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z),
          static_cast<float>(p.number(factor, 1))};
}

void printVersionLines(const std::string& path, uint32_t fileVersion) {
  PrintError("FBX version number for this FBX SDK is ", fbx::FbxVersionText(fbx::kNewestFbxVersion));
  PrintError("FBX version number for file ", path, " is ", fbx::FbxVersionText(fileVersion), "\n");
}

}  // namespace

ModelloaderFBX::ModelloaderFBX(const std::string& path, bool skeletonMode) : skeletonMode_(skeletonMode) {
  if (!skeletonMode_) PrintLine("ModelloaderFBX");
  import(path);
  scene_->convertAxisSystem(fbx::FbxAxisSystem::openGL());

  if (!skeletonMode_) PrintLine("load Textures");
  images_ = std::make_unique<FbxImageList>(*scene_);

  if (!skeletonMode_) PrintLine("LoadVertexAnimation");
  scene_->prepareVertexCaches();

  for (const fbx::FbxAnimStack& stack : scene_->animation().stacks()) animStackNames_.push_back(stack.name);
  if (skeletonMode_) collectCameraNodes(scene_->root());

  if (!skeletonMode_) PrintLine("LoadContent");
  for (const fbx::FbxNode* child : scene_->root().children) loadContent(*child);
  PrintLine("After display");
}

ModelloaderFBX::~ModelloaderFBX() = default;

// A file that cannot be read loads as an empty scene, after the failure messages.
void ModelloaderFBX::import(const std::string& path) {
  fbx::FbxImportResult result = fbx::ImportFbxFile(path);
  scene_ = std::move(result.scene);
  imported_ = result.ok();
  if (imported_) return;
  PrintError("Call to KFbxImporter::Initialize() failed.");
  PrintError("Error returned: ", result.message, "\n");
  if (result.error == fbx::FbxImportError::FileTooOld || result.error == fbx::FbxImportError::FileTooNew)
    printVersionLines(path, result.fileVersion);
}

void ModelloaderFBX::collectCameraNodes(const fbx::FbxNode& node) {
  if (node.attributeType == fbx::FbxAttributeType::Camera) cameraNodes_.push_back(&node);
  for (const fbx::FbxNode* child : node.children) collectCameraNodes(*child);
}

void ModelloaderFBX::loadContent(const fbx::FbxNode& node) {
  if (node.attributeType == fbx::FbxAttributeType::Mesh && node.mesh) loadMesh(node);
  for (const fbx::FbxNode* child : node.children) loadContent(*child);
}

MaterialPtr ModelloaderFBX::phongMaterial(const fbx::FbxMaterial* material) {
  if (!material || !material->isPhong()) return nullptr;
  MaterialPtr& shared = materials_[material->id];
  if (shared) return shared;
  const fbx::FbxProperties& p = *material->properties;
  shared = std::make_shared<Material>();
  shared->emissive = colourWithFactor(p, "EmissiveColor", {0, 0, 0}, "EmissiveFactor");
  shared->ambient = colourWithFactor(p, "AmbientColor", {0.2, 0.2, 0.2}, "AmbientFactor");
  shared->diffuse = colourWithFactor(p, "DiffuseColor", {0.8, 0.8, 0.8}, "DiffuseFactor");
  shared->specular = colourWithFactor(p, "SpecularColor", {0.2, 0.2, 0.2}, "SpecularFactor");
  shared->shininess = static_cast<float>(p.number("Shininess", p.number("ShininessExponent", 20)));
  return shared;
}

std::map<int, TexturePtr> ModelloaderFBX::attachTextures(const fbx::FbxMaterial* material) const {
  std::map<int, TexturePtr> textures;
  if (!material) return textures;
  for (const FbxTextureSlot& slot : FbxTextureSlots()) {
    const auto& connected = material->texturesOf(slot.property);
    if (connected.empty()) continue;
    const ImagePtr image = images_->find(connected.front()->id);
    if (!image) continue;
    if (slot.attachLabel) PrintLine(slot.attachLabel);
    PrintLine("[--------");
    PrintLine("IMAGES::ID: ", connected.front()->id);
    auto texture = std::make_shared<Texture>(kTexture2D);
    texture->name = image->path;
    texture->image = image;
    textures[slot.unit] = std::move(texture);
    PrintLine("--------]");
  }
  return textures;
}

void ModelloaderFBX::loadMesh(const fbx::FbxNode& node) {
  const fbx::FbxMesh& mesh = *node.mesh;
  PrintLine("**LOAD MESH**");
  PrintLine("!GETBINORMALARRAY: ", mesh.layerCount());
  if (mesh.binormals().present()) {
    PrintLine("!!!!!!!!!!!");
    PrintLine(" BINORMALS ");
    PrintLine("!!!!!!!!!!!");
  }
  PrintLine("*load vertices triangles and so on");
  const fbx::FbxMaterial* material = node.materials.empty() ? nullptr : node.materials.front();
  PrintLine(" SEt Textures");
  std::map<int, TexturePtr> textures = attachTextures(material);
  MaterialPtr phong = phongMaterial(material);
  const Mat4 sourceTransform =
      fbx::ToMat4(scene_->nodeGlobalTransform(node, 0) * scene_->geometricTransform(node));
  meshNodes_.push_back(&node);
  if (skeletonMode_)
    loadSkinnedGeometry(node, std::move(textures), std::move(phong), sourceTransform);
  else
    loadPolyMesh(node, std::move(textures), std::move(phong), sourceTransform);
}

void ModelloaderFBX::loadPolyMesh(const fbx::FbxNode& node, std::map<int, TexturePtr> textures,
                                  MaterialPtr material, const Mat4& sourceTransform) {
  const fbx::FbxMesh& mesh = *node.mesh;
  auto poly = std::make_unique<PolyMesh>();
  PrintLine(" SEt GEOMETRY array");
  poly->controlPointCount = static_cast<int>(mesh.controlPoints().size());
  poly->polygonCount = mesh.polygonCount();
  poly->polygonVertexCount = mesh.cornerCount();
  for (const fbx::DVec3& p : mesh.controlPoints())
    poly->controlPoints.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1});
  PrintLine(" for schlkeife");
  for (int p = 0; p < mesh.polygonCount(); ++p) {
    poly->polygonStart.push_back(mesh.polygonStart(p));
    for (int k = 0; k < mesh.polygonSize(p); ++k) {
      poly->cornerStep.push_back(k + 1 < mesh.polygonSize(p) ? 1 : -1);
      poly->cornerControlPoint.push_back(mesh.cornerControlPoint(mesh.polygonStart(p) + k));
    }
  }
  PrintLine("*write vertices triangles and so on");
  FbxCornerStreams streams = ReadCornerStreams(mesh);
  poly->cornerStreams[PolyMesh::kNormals] = std::move(streams.normals);
  poly->cornerStreams[PolyMesh::kTexCoords] = std::move(streams.texCoords);
  poly->cornerStreams[PolyMesh::kBinormals] = std::move(streams.binormals);
  poly->cornerStreams[PolyMesh::kTangents] = std::move(streams.tangents);
  poly->textures = std::move(textures);
  poly->material = std::move(material);
  poly->sourceTransform = sourceTransform;
  PrintLine(" SEt PolyMesh Obj");
  polyMeshes_.push_back(std::move(poly));
}

// Polygons of more than three corners are fanned like model mode's, so the index count is the
// real one; corners equal in every stream then share one vertex.
void ModelloaderFBX::loadSkinnedGeometry(const fbx::FbxNode& node, std::map<int, TexturePtr> textures,
                                         MaterialPtr material, const Mat4& sourceTransform) {
  PrintLine(" SEt GEOMETRY array");
  PrintLine(" for schlkeife");
  SkinnedTriangles triangles = ExpandSkinnedTriangles(*node.mesh);
  PrintLine("*write vertices triangles and so on");
  PrintLine("GEOMETRY MODEL LOADER FBX");
  VertexWelding welding(triangles.positions.size());
  welding.compare(triangles.positions);
  welding.compare(triangles.normals);
  welding.compare(triangles.texCoords);
  welding.compare(triangles.weights.indices);
  welding.compare(triangles.weights.weights);
  welding.weld(triangles.indices);
  auto geometry = std::make_unique<VertexGeometry>(
      welding.kept(triangles.positions), welding.kept(triangles.normals), welding.kept(triangles.texCoords),
      welding.kept(triangles.weights.indices), welding.kept(triangles.weights.weights),
      std::move(triangles.indices), triangles.boneCount);
  geometry->sourceTransform = sourceTransform;
  geometry->textures = std::move(textures);
  geometry->material = std::move(material);
  sources_.push_back(std::make_unique<FbxMeshSource>(*scene_, node, *geometry));
  geometry->fbxSource = sources_.back().get();
  PrintLine(" SEt VertexGeometry");
  geometries_.push_back(std::move(geometry));
}

VertexGeometryPtr ModelloaderFBX::getVertexGeometry(const PolyMesh& polyMesh) const {
  PrintLine("GetVertexGeometry");
  PrintLine("GetPolygonCount(): ", polyMesh.polygonCount);
  PrintLine("GetVertexIndexCount(): ", polyMesh.polygonVertexCount);
  PolyMesh triangulated = polyMesh;
  TriangulatePolyMesh(triangulated);
  TriangleStreams streams = ExpandTriangles(triangulated);
  PrintLine("hier bin ich");
  VertexWelding welding(streams.positions.size());
  welding.compare(streams.positions);
  welding.compare(streams.normals);
  welding.compare(streams.texCoords);
  welding.compare(streams.binormals);
  welding.compare(streams.tangents);
  welding.weld(streams.indices);
  auto geometry = std::make_unique<VertexGeometry>(
      welding.kept(streams.positions), welding.kept(streams.normals), welding.kept(streams.texCoords),
      welding.kept(streams.binormals), welding.kept(streams.tangents), std::move(streams.indices));
  geometry->placement = polyMesh.placement;
  geometry->sourceTransform = polyMesh.sourceTransform;
  geometry->textures = polyMesh.textures;
  geometry->material = polyMesh.material;
  return geometry;
}

}  // namespace lumivane
