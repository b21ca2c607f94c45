#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/FbxImageList.h"
#include "scene/FbxMeshSource.h"
#include "scene/PolyMesh.h"
#include "scene/VertexGeometry.h"
#include "scene/fbx/FbxImporter.h"

namespace lumivane {

// Loads one FBX file, converted to Y up, front +Z, right-handed: model mode keeps each mesh as
// a PolyMesh for getVertexGeometry; skeleton mode builds skinned geometry at once (this needs a
// current GL context) and collects the camera nodes. The scene stays loaded for animation.
class ModelloaderFBX {
 public:
  ModelloaderFBX(const std::string& path, bool skeletonMode);
  ModelloaderFBX(const ModelloaderFBX&) = delete;
  ModelloaderFBX& operator=(const ModelloaderFBX&) = delete;
  ~ModelloaderFBX();

  // Triangulated, corners equal in every stream sharing one vertex; needs a current GL context.
  VertexGeometryPtr getVertexGeometry(const PolyMesh& polyMesh) const;

  const std::vector<std::string>& animStackNames() const { return animStackNames_; }
  const std::vector<std::unique_ptr<PolyMesh>>& polyMeshes() const { return polyMeshes_; }
  const std::vector<std::unique_ptr<VertexGeometry>>& geometries() const { return geometries_; }
  const fbx::FbxScene& scene() const { return *scene_; }
  fbx::FbxScene& scene() { return *scene_; }
  const std::vector<const fbx::FbxNode*>& cameraNodes() const { return cameraNodes_; }
  // The mesh node each PolyMesh (model mode) or geometry (skeleton mode) came from, in order.
  const std::vector<const fbx::FbxNode*>& meshNodes() const { return meshNodes_; }
  bool skeletonMode() const { return skeletonMode_; }
  bool imported() const { return imported_; }

 private:
  void import(const std::string& path);
  void collectCameraNodes(const fbx::FbxNode& node);
  void loadContent(const fbx::FbxNode& node);
  void loadMesh(const fbx::FbxNode& node);
  void loadPolyMesh(const fbx::FbxNode& node, std::map<int, TexturePtr> textures, MaterialPtr material,
                    const Mat4& sourceTransform);
  void loadSkinnedGeometry(const fbx::FbxNode& node, std::map<int, TexturePtr> textures, MaterialPtr material,
                           const Mat4& sourceTransform);
  MaterialPtr phongMaterial(const fbx::FbxMaterial* material);
  std::map<int, TexturePtr> attachTextures(const fbx::FbxMaterial* material) const;

  std::vector<std::string> animStackNames_;
  std::vector<std::unique_ptr<PolyMesh>> polyMeshes_;
  std::vector<std::unique_ptr<VertexGeometry>> geometries_;
  std::unique_ptr<fbx::FbxScene> scene_;
  std::vector<const fbx::FbxNode*> cameraNodes_;
  bool skeletonMode_;
  bool imported_ = false;
  std::vector<const fbx::FbxNode*> meshNodes_;
  std::unique_ptr<FbxImageList> images_;
  std::map<int64_t, MaterialPtr> materials_;
  std::vector<std::unique_ptr<FbxMeshSource>> sources_;
};

}  // namespace lumivane
