#include "scene/FbxImageList.h"

#include "core/Console.h"

namespace lumivane {

const std::vector<FbxTextureSlot>& FbxTextureSlots() {
  static const std::vector<FbxTextureSlot> slots = {
      {"DiffuseColor", "Normal texture", nullptr, 0},
      {"EmissiveColor", "Emissive texture", "Emissive", 4},
      {"Bump", "sBumpMap texture", "Bumpmap", 2},
      {"NormalMap", "sNormalMap texture", "Bumpmap", 3},
  };
  return slots;
}

FbxImageList::FbxImageList(const fbx::FbxScene& scene) { visit(scene.root()); }

void FbxImageList::visit(const fbx::FbxNode& node) {
  using fbx::FbxAttributeType;
  if (node.attributeType == FbxAttributeType::Mesh || node.attributeType == FbxAttributeType::Nurbs ||
      node.attributeType == FbxAttributeType::Patch) {
    for (const fbx::FbxMaterial* material : node.materials)
      for (const FbxTextureSlot& slot : FbxTextureSlots())
        for (const fbx::FbxTexture* texture : material->texturesOf(slot.property)) {
          PrintLine(slot.preloadLabel);
          add(*texture);
        }
  }
  for (const fbx::FbxNode* child : node.children) visit(*child);
}

void FbxImageList::add(const fbx::FbxTexture& texture) {
  if (find(texture.id)) return;
  auto record = std::make_shared<Image>();
  record->uniqueId = static_cast<double>(texture.id);
  record->path = texture.path;
  if (isLoadableImageName(texture.path)) loadImage(texture.path, *record);
  byId_.emplace(texture.id, record);
  records_.push_back(std::move(record));
}

ImagePtr FbxImageList::find(int64_t uniqueId) const {
  const auto found = byId_.find(uniqueId);
  return found != byId_.end() ? found->second : nullptr;
}

}  // namespace lumivane
