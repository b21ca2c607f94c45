#include "scene/fbx/FbxSceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "scene/fbx/FbxError.h"

namespace lumivane::fbx {
namespace {

constexpr int kMaxNodeDepth = 1000;

std::string childText(const FbxElement& element, const char* name) {
  const FbxElement* child = element.child(name);
  return child && !child->values.empty() && child->values[0].isString() ? child->values[0].toString() : "";
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string forwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

FbxMatrix matrixOf(const FbxElement& cluster, const char* name) {
  const FbxElement* element = cluster.child(name);
  if (!element || element->values.empty()) return FbxMatrix();
  const std::vector<double> values = element->values[0].toNumbers();
  if (values.size() != 16)
    throw FbxError(std::string("cluster matrix ") + name + " has " + std::to_string(values.size()) + " values");
  return FbxMatrix::fromValues(values.data());
}

FbxAttributeType attributeTypeOf(const FbxObject& model, const FbxObject* attribute) {
  const std::string& kind = attribute ? attribute->subclass : model.subclass;
  if (kind == "Mesh") return FbxAttributeType::Mesh;
  if (kind == "NurbsSurface" || kind == "Nurb" || kind == "NurbsCurve") return FbxAttributeType::Nurbs;
  if (kind == "Patch") return FbxAttributeType::Patch;
  if (kind == "Camera") return FbxAttributeType::Camera;
  if (kind == "Light") return FbxAttributeType::Light;
  if (kind == "LimbNode" || kind == "Limb" || kind == "Root") return FbxAttributeType::Skeleton;
  if (kind == "Null") return FbxAttributeType::Null;
  return attribute ? FbxAttributeType::Other : FbxAttributeType::None;
}

FbxLinkMode linkModeOf(const FbxElement& cluster) {
  const std::string mode = childText(cluster, "Mode");
  if (mode == "Additive") return FbxLinkMode::Additive;
  if (mode == "TotalOne" || mode == "Total1") return FbxLinkMode::TotalOne;
  return FbxLinkMode::Normalize;
}

}  // namespace

FbxSceneBuilder::FbxSceneBuilder(FbxScene& scene, const std::string& fbxPath)
    : scene_(scene),
      document_(*scene.document_),
      folder_(std::filesystem::path(fbxPath).parent_path().string()) {}

void FbxSceneBuilder::build() {
  scene_.axisSystem_ = scene_.fileAxisSystem_ = FbxAxisSystem::fromGlobalSettings(document_.globalSettings());
  scene_.animation_ = FbxAnimation(document_);
  readTextures();
  readMaterials();
  readCameras();
  readNodes();
  readMeshes();
  linkNodeTree();
}

std::string FbxSceneBuilder::resolvePath(const std::string& relative, const std::string& absolute) const {
  const std::string besideFile =
      relative.empty() ? "" : (std::filesystem::path(folder_) / forwardSlashes(relative)).string();
  if (fileExists(besideFile)) return besideFile;
  const std::string asWritten = forwardSlashes(absolute);
  if (fileExists(asWritten)) return asWritten;
  return besideFile.empty() ? asWritten : besideFile;
}

void FbxSceneBuilder::readTextures() {
  for (const auto& object : document_.objects()) {
    if (object->type != "Texture") continue;
    auto texture = std::make_unique<FbxTexture>();
    texture->id = object->id;
    texture->name = object->name;
    texture->fileName = childText(*object->element, "FileName");
    if (texture->fileName.empty()) texture->fileName = object->properties.text("FileName");
    texture->relativeFileName = childText(*object->element, "RelativeFilename");
    texture->path = resolvePath(texture->relativeFileName, texture->fileName);
    texturesById_[texture->id] = texture.get();
    scene_.textures_.push_back(std::move(texture));
  }
}

void FbxSceneBuilder::readMaterials() {
  for (const auto& object : document_.objects()) {
    if (object->type != "Material") continue;
    auto material = std::make_unique<FbxMaterial>();
    material->id = object->id;
    material->name = object->name;
    material->properties = &object->properties;
    std::string shading = childText(*object->element, "ShadingModel");
    if (shading.empty()) shading = object->properties.text("ShadingModel");
    material->shadingModel = lowerCase(shading);
    for (const FbxConnection* link : document_.linksTo(object->id)) {
      if (link->property.empty()) continue;
      const FbxObject* source = document_.object(link->child);
      std::vector<const FbxObject*> sources{source};
      if (source->type == "LayeredTexture") sources = document_.childrenOf(source->id, "Texture");
      for (const FbxObject* texture : sources) {
        const auto found = texturesById_.find(texture->id);
        if (found != texturesById_.end()) material->textures[link->property].push_back(found->second);
      }
    }
    materialsById_[material->id] = material.get();
    scene_.materials_.push_back(std::move(material));
  }
}

void FbxSceneBuilder::readCameras() {
  for (const auto& object : document_.objects()) {
    if (object->type != "NodeAttribute" || object->subclass != "Camera") continue;
    auto camera = std::make_unique<FbxCamera>();
    camera->id = object->id;
    camera->properties = &object->properties;
    camerasById_[camera->id] = camera.get();
    scene_.cameras_.push_back(std::move(camera));
  }
}

void FbxSceneBuilder::readNodes() {
  for (const auto& object : document_.objects()) {
    if (object->type != "Model") continue;
    auto node = std::make_unique<FbxNode>();
    node->id = object->id;
    node->name = object->name;
    node->properties = &object->properties;
    const FbxObject* attribute = nullptr;
    for (const FbxObject* child : document_.childrenOf(object->id))
      if (!attribute && (child->type == "NodeAttribute" || child->type == "Geometry")) attribute = child;
    node->attributeType = attributeTypeOf(*object, attribute);
    if (attribute && camerasById_.count(attribute->id)) node->camera = camerasById_[attribute->id];
    for (const FbxObject* material : document_.childrenOf(object->id, "Material"))
      node->materials.push_back(materialsById_.at(material->id));
    nodesById_[node->id] = node.get();
    scene_.nodes_.push_back(std::move(node));
  }
}

// Parents come from the first object link to a model or the root; children keep the order of
// their links.
void FbxSceneBuilder::linkNodeTree() {
  for (const auto& node : scene_.nodes_) {
    for (const FbxConnection* link : document_.linksFrom(node->id)) {
      if (!link->property.empty()) continue;
      if (link->parent == FbxDocument::kRootId) node->parent = scene_.root_;
      else if (nodesById_.count(link->parent)) node->parent = nodesById_[link->parent];
      if (node->parent) break;
    }
    if (!node->parent) node->parent = scene_.root_;
    node->parent->children.push_back(node.get());
    for (const FbxObject* target : document_.childrenOfProperty(node->id, "LookAtProperty"))
      if (nodesById_.count(target->id)) node->target = nodesById_[target->id];
  }
  orderChildren(*scene_.root_);
  for (const auto& node : scene_.nodes_) orderChildren(*node);
  breakCycles();
}

void FbxSceneBuilder::orderChildren(FbxNode& parent) {
  std::map<int64_t, size_t> order;
  for (const FbxConnection* link : document_.linksTo(parent.id)) order.emplace(link->child, order.size());
  const auto rank = [&](const FbxNode* n) {
    const auto found = order.find(n->id);
    return found == order.end() ? order.size() : found->second;
  };
  std::stable_sort(parent.children.begin(), parent.children.end(),
                   [&](const FbxNode* a, const FbxNode* b) { return rank(a) < rank(b); });
}

// Nodes that the root does not reach hang in a cycle of parent links: each is moved under the
// root, which opens its cycle. Trees deeper than any real rig are refused, so every later walk
// over the tree stays within the stack.
void FbxSceneBuilder::breakCycles() {
  std::set<const FbxNode*> reached;
  auto walk = [&](FbxNode* top, int topDepth) {
    std::vector<std::pair<FbxNode*, int>> pending{{top, topDepth}};
    while (!pending.empty()) {
      const auto [node, depth] = pending.back();
      pending.pop_back();
      if (depth > kMaxNodeDepth)
        throw FbxError("node '" + node->name + "' lies more than " + std::to_string(kMaxNodeDepth) +
                       " levels deep in the hierarchy");
      reached.insert(node);
      for (FbxNode* child : node->children)
        if (!reached.count(child)) pending.push_back({child, depth + 1});
    }
  };
  walk(scene_.root_, 0);
  for (const auto& node : scene_.nodes_) {
    if (reached.count(node.get())) continue;
    auto& siblings = node->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node.get()));
    node->parent = scene_.root_;
    scene_.root_->children.push_back(node.get());
    walk(node.get(), 1);
  }
}

void FbxSceneBuilder::readMeshes() {
  for (const auto& object : document_.objects()) {
    if (object->type != "Geometry" || object->subclass != "Mesh") continue;
    auto mesh = std::make_unique<FbxMesh>(*object);
    readDeformers(*mesh);
    meshesById_[mesh->id()] = mesh.get();
    scene_.meshes_.push_back(std::move(mesh));
  }
  for (const auto& node : scene_.nodes_)
    for (const FbxObject* child : document_.childrenOf(node->id, "Geometry"))
      if (!node->mesh && meshesById_.count(child->id)) node->mesh = meshesById_[child->id];
}

void FbxSceneBuilder::readDeformers(FbxMesh& mesh) {
  for (const FbxObject* deformer : document_.childrenOf(mesh.id(), "Deformer")) {
    if (deformer->subclass == "Skin") {
      FbxSkin skin;
      for (const FbxObject* cluster : document_.childrenOf(deformer->id, "Deformer"))
        if (cluster->subclass == "Cluster") skin.clusters.push_back(readCluster(*cluster, mesh));
      mesh.skins.push_back(std::move(skin));
    } else if (deformer->subclass == "VertexCacheDeformer") {
      FbxVertexCacheDeformer cache;
      cache.name = deformer->name;
      cache.active = deformer->properties.integer("Active", 1) != 0;
      for (const FbxObject* file : document_.childrenOf(deformer->id, "Cache"))
        cache.cacheFile = resolvePath(file->properties.text("CacheFile"), file->properties.text("CacheFileAbsolute"));
      mesh.vertexCaches.push_back(std::move(cache));
    }
  }
}

FbxCluster FbxSceneBuilder::readCluster(const FbxObject& object, const FbxMesh& mesh) {
  const FbxElement& element = *object.element;
  FbxCluster cluster;
  try {
    const FbxElement* indexes = element.child("Indexes");
    const FbxElement* weights = element.child("Weights");
    const std::vector<int64_t> indexValues =
        indexes && !indexes->values.empty() ? indexes->values[0].toIntegers() : std::vector<int64_t>{};
    const std::vector<double> weightValues =
        weights && !weights->values.empty() ? weights->values[0].toNumbers() : std::vector<double>{};
    if (indexValues.size() != weightValues.size())
      throw FbxError(std::to_string(indexValues.size()) + " indexes but " + std::to_string(weightValues.size()) +
                     " weights");
    const int64_t controlPoints = static_cast<int64_t>(mesh.controlPoints().size());
    for (size_t i = 0; i < indexValues.size(); ++i) {
      // Points beyond the mesh influence nothing.
      if (indexValues[i] < 0 || indexValues[i] >= controlPoints) continue;
      cluster.indexes.push_back(static_cast<int>(indexValues[i]));
      cluster.weights.push_back(weightValues[i]);
    }
    cluster.transformLink = matrixOf(element, "TransformLink");
    // The file keeps the mesh's bind matrix relative to the bone; the cluster's transform is
    // the global one, as the SDK hands it out.
    cluster.transform = cluster.transformLink * matrixOf(element, "Transform");
    cluster.transformAssociateModel = matrixOf(element, "TransformAssociateModel");
  } catch (const FbxError& error) {
    throw FbxError("cluster '" + object.name + "' of mesh '" + mesh.name() + "': " + error.what());
  }
  cluster.linkMode = linkModeOf(element);
  for (const FbxObject* model : document_.childrenOf(object.id, "Model"))
    if (!cluster.link && nodesById_.count(model->id)) cluster.link = nodesById_[model->id];
  for (const FbxObject* model : document_.childrenOfProperty(object.id, "SrcModelReference"))
    if (nodesById_.count(model->id)) cluster.associateModel = nodesById_[model->id];
  return cluster;
}

}  // namespace lumivane::fbx
