#include "scene/Geometry.h"

#include <algorithm>

#include "core/Shader.h"
#include "scene/AnimationSource.h"
#include "scene/SceneNode.h"

namespace lumivane {

namespace {

template <typename T>
void GrowTo(std::vector<T>& perPass, int passIndex) {
  if (static_cast<int>(perPass.size()) <= passIndex) perPass.resize(passIndex + 1);
}

GLuint ProgramOf(const Shader* shader) { return shader ? shader->program() : 0; }

// Fills the pass's location map from the names, and keeps the names for a rebuilt program;
// the map stays empty without a built program.
void ResolveInto(std::vector<LocationMap>& perPass, std::vector<NameMap>& namesPerPass, int passIndex,
                 const Shader* shader, const NameMap& names, LocationMap (*resolve)(GLuint, const NameMap&)) {
  GrowTo(perPass, passIndex);
  GrowTo(namesPerPass, passIndex);
  if (&namesPerPass[passIndex] != &names) namesPerPass[passIndex] = names;
  const GLuint program = ProgramOf(shader);
  perPass[passIndex] = program ? resolve(program, names) : LocationMap();
}

unsigned RevisionOf(const Shader* shader) { return shader ? shader->revision() : 0; }

void SetFlag(std::vector<bool>& perPass, int passIndex, bool value) {
  if (passIndex < 0) return;
  GrowTo(perPass, passIndex);
  perPass[passIndex] = value;
}

// Unset for a pass index never set.
bool FlagAt(const std::vector<bool>& perPass, int passIndex) {
  return passIndex >= 0 && passIndex < static_cast<int>(perPass.size()) && perPass[passIndex];
}

}  // namespace

void Geometry::setShader(Shader* shader, int passIndex) {
  if (passIndex < 0) return;
  GrowTo(shaders, passIndex);
  GrowTo(oldModel, passIndex);
  shaders[passIndex] = shader;
}

Shader* Geometry::shaderFor(int passIndex) const {
  return passIndex >= 0 && passIndex < static_cast<int>(shaders.size()) ? shaders[passIndex]
                                                                         : nullptr;
}

Mat4 Geometry::modelAt(float time) const {
  return fbxSource ? placement * fbxSource->animatedSourceTransform(time) : placement * sourceTransform;
}

void Geometry::setPlacedByCamera(int passIndex, bool placed) { SetFlag(placesByCamera, passIndex, placed); }

bool Geometry::placedByCamera(int passIndex) const { return FlagAt(placesByCamera, passIndex); }

void Geometry::setPlacedThroughBones(int passIndex, bool placed) { SetFlag(placesThroughBones, passIndex, placed); }

bool Geometry::placedThroughBones(int passIndex) const { return FlagAt(placesThroughBones, passIndex); }

void Geometry::resolveAttributes(int passIndex, const NameMap& names) {
  if (passIndex < 0) return;
  ResolveInto(attributeLocations, attributeNames, passIndex, shaderFor(passIndex), names,
              resolveAttributeLocations);
  markResolved(passIndex);
}

void Geometry::resolveUniforms(int passIndex, const NameMap& names) {
  if (passIndex < 0) return;
  ResolveInto(uniformLocations, uniformNames, passIndex, shaderFor(passIndex), names, resolveUniformLocations);
  markResolved(passIndex);
}

void Geometry::markResolved(int passIndex) {
  GrowTo(resolvedRevisions, passIndex);
  resolvedRevisions[passIndex] = RevisionOf(shaderFor(passIndex));
}

bool Geometry::refreshLocations(int passIndex) {
  if (passIndex < 0 || passIndex >= static_cast<int>(resolvedRevisions.size())) return false;
  if (resolvedRevisions[passIndex] == RevisionOf(shaderFor(passIndex))) return false;
  if (passIndex < static_cast<int>(attributeNames.size()))
    resolveAttributes(passIndex, attributeNames[passIndex]);
  if (passIndex < static_cast<int>(uniformNames.size())) resolveUniforms(passIndex, uniformNames[passIndex]);
  resolveCustomUniforms(passIndex);
  markResolved(passIndex);
  // The promises were made for the program the set-up built; an edit may move its vertices.
  setPlacedByCamera(passIndex, false);
  setPlacedThroughBones(passIndex, false);
  return true;
}

void Geometry::resolveCustomUniforms(int passIndex) {
  if (passIndex < 0 || passIndex >= static_cast<int>(customUniforms.size())) return;
  const GLuint program = ProgramOf(shaderFor(passIndex));
  if (!program) return;
  for (CustomUniform* uniform : customUniforms[passIndex])
    if (uniform) resolveLocation(program, *uniform);
}

void Geometry::copyBonesToOld() {
  if (oldBones.empty()) return;
  const size_t count = std::min({static_cast<size_t>(std::max(boneCount, 0)), bones.size(),
                                 oldBones.size()});
  std::copy_n(bones.begin(), count, oldBones.begin());
}

void copyBonesToOld(const SceneNode* root) {
  if (!root || !root->geometry) return;
  root->geometry->copyBonesToOld();
  for (const SceneNode* child : root->children) copyBonesToOld(child);
}

}  // namespace lumivane
