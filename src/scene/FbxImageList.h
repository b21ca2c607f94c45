#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Image.h"
#include "scene/fbx/FbxScene.h"

namespace lumivane {

// The texture properties a surface material carries, in the order the loader reads them,
// with the console label of each and the texture unit its texture goes to.
struct FbxTextureSlot {
  const char* property;
  const char* preloadLabel;
  const char* attachLabel;  // printed before attaching; null for none
  int unit;
};
const std::vector<FbxTextureSlot>& FbxTextureSlots();

// The images of one model file, one record per texture unique id. Ids are matched as the 64-bit
// integers they are; the record's double copy is for display only and cannot tell apart ids
// above 2^53.
class FbxImageList {
 public:
  // Visits every mesh, NURBS and patch node depth-first and loads each texture's file once.
  explicit FbxImageList(const fbx::FbxScene& scene);

  // Null when no record has that id.
  ImagePtr find(int64_t uniqueId) const;
  const std::vector<ImagePtr>& records() const { return records_; }

 private:
  void visit(const fbx::FbxNode& node);
  void add(const fbx::FbxTexture& texture);

  std::vector<ImagePtr> records_;
  std::map<int64_t, ImagePtr> byId_;
};

}  // namespace lumivane
