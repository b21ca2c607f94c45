#pragma once

#include <map>
#include <vector>

#include "core/CustomUniform.h"
#include "core/Math.h"
#include "core/NameMap.h"
#include "core/Texture.h"
#include "scene/Material.h"

namespace lumivane {

class AnimationSource;
struct SceneNode;
class Shader;

// Anything drawn: a placement, a material, textures by unit and, per pass index, the program
// with its resolved attribute and uniform locations and its custom uniforms.
class Geometry {
 public:
  enum DrawMode : int { kTriangles = 0, kPoints = 1 };

  Geometry() = default;
  virtual ~Geometry() = default;
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  void setShader(Shader* shader, int passIndex);
  // Resolve a name map against the pass's program; call after setShader for that pass. Without
  // a built program the pass's map stays empty.
  void resolveAttributes(int passIndex, const NameMap& names);
  void resolveUniforms(int passIndex, const NameMap& names);
  // Writes the locations of the pass's custom uniforms; nothing when the pass has none.
  void resolveCustomUniforms(int passIndex);
  // Resolves the pass's names and custom uniforms again when its program was rebuilt since, and
  // drops the pass's placement promises (below); true when it did, which leaves no program bound.
  bool refreshLocations(int passIndex);
  void copyBonesToOld();

  // Null when the pass index has no program.
  Shader* shaderFor(int passIndex) const;
  // The model matrix drawn at scene time `time`: the animation's transform when there is one.
  Mat4 modelAt(float time) const;
  // Declares that the pass's program places every vertex at projection x view x model x
  // position (the pass camera's matrices, this geometry's model), so whatever lies wholly
  // outside that view can be left undrawn.
  void setPlacedByCamera(int passIndex, bool placed);
  bool placedByCamera(int passIndex) const;
  // Declares that the pass's program places every vertex at projection x view x model x its
  // skinned position, as SkinBounds describes it, with the bone palette `bones`.
  void setPlacedThroughBones(int passIndex, bool placed);
  bool placedThroughBones(int passIndex) const;

  std::vector<Shader*> shaders;  // not owned
  std::vector<bool> placesByCamera;  // per pass index, see setPlacedByCamera
  std::vector<bool> placesThroughBones;  // per pass index, see setPlacedThroughBones
  Mat4 placement;
  Mat4 sourceTransform;
  float startTime = 0;
  std::map<int, TexturePtr> textures;  // texture unit -> texture
  MaterialPtr material;
  std::vector<LocationMap> attributeLocations;
  std::vector<LocationMap> uniformLocations;
  std::vector<std::vector<CustomUniform*>> customUniforms;  // not owned
  // What each pass's maps were resolved from, and against which revision of its program.
  std::vector<NameMap> attributeNames, uniformNames;
  std::vector<unsigned> resolvedRevisions;
  Mat4 currentModel;
  std::vector<Mat4> oldModel = std::vector<Mat4>(2);  // per pass index
  int kind = 0;
  int boneCount = 0;
  std::vector<Mat4> bones;     // empty: no bone palette
  std::vector<Mat4> oldBones;  // empty: no previous palette
  const AnimationSource* fbxSource = nullptr;  // not owned
  int drawMode = kTriangles;
  // An open surface, seen from behind too (a screen, a figure's cloth): a pass that culls back
  // faces draws it with both.
  bool keepsBackFaces = false;

 private:
  void markResolved(int passIndex);
};

// copyBonesToOld for every geometry of the tree; a node without geometry stops its branch.
void copyBonesToOld(const SceneNode* root);

}  // namespace lumivane
