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

// Fills the pass's location map from the names; empty without a built program.
void ResolveInto(std::vector<LocationMap>& perPass, int passIndex, const Shader* shader,
                 const NameMap& names, LocationMap (*resolve)(GLuint, const NameMap&)) {
  GrowTo(perPass, passIndex);
  const GLuint program = ProgramOf(shader);
  perPass[passIndex] = program ? resolve(program, names) : LocationMap();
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

void Geometry::setPlacedByCamera(int passIndex, bool placed) {
  if (passIndex < 0) return;
  GrowTo(placesByCamera, passIndex);
  placesByCamera[passIndex] = placed;
}

bool Geometry::placedByCamera(int passIndex) const {
  return passIndex >= 0 && passIndex < static_cast<int>(placesByCamera.size()) &&
         placesByCamera[passIndex];
}

void Geometry::resolveAttributes(int passIndex, const NameMap& names) {
  if (passIndex < 0) return;
  ResolveInto(attributeLocations, passIndex, shaderFor(passIndex), names, resolveAttributeLocations);
}

void Geometry::resolveUniforms(int passIndex, const NameMap& names) {
  if (passIndex < 0) return;
  ResolveInto(uniformLocations, passIndex, shaderFor(passIndex), names, resolveUniformLocations);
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
