#include "scene/PassInputs.h"

#include <GL/glew.h>

#include <algorithm>

#include "core/ContentVersions.h"
#include "core/FBO.h"
#include "core/GlBufferDeletion.h"
#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/PerPass.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

// Floats a custom uniform of this type reads from its value.
int CustomUniformFloats(int type) {
  switch (type) {
    case kUniformFloat: return 1;
    case kUniformVec2: return 2;
    case kUniformVec3: return 3;
    case kUniformVec4:
    case kUniformMat2: return 4;
    case kUniformMat3: return 9;
    case kUniformMat4: return 16;
    default: return 0;
  }
}


}  // namespace

PassInputs::PassInputs(const RenderPass& pass, const RendererOpenGL& renderer) : PassInputs(pass, renderer, true) {}

PassInputs PassInputs::SetUpOf(const RenderPass& pass, const RendererOpenGL& renderer) {
  return PassInputs(pass, renderer, false);
}

PassInputs::PassInputs(const RenderPass& pass, const RendererOpenGL& renderer, bool withContents)
    : withContents_(withContents) {
  addDrawState(pass.state);
  add(renderer.windowWidth);
  add(renderer.windowHeight);
  add(pass.passIndex);
  add(pass.firstLayer);
  add(pass.layerCount);
  if (withContents_) {
    add(pass.drawnArea.has_value());
    if (pass.drawnArea) add(*pass.drawnArea);
  }
  const FBOPtr target = pass.firstTarget();
  add(target.get());
  if (target) {
    add(target->writtenFramebuffer());
    add(target->layerCount);
  }
  add(pass.camera);
  if (pass.camera) addCamera(*pass.camera);
  add(pass.light);
  if (pass.light) addLight(*pass.light);
  // A deleted buffer's name may stand for another buffer now.
  add(GlBufferDeletionCount());
  addNode(pass.root, pass.passIndex, renderer);
}

// The clear values are the renderer's, the rest is the pass's own.
void PassInputs::addDrawState(const PassState& state) {
  add(state.cull);
  add(state.depthTests);
  add(state.depthWrites);
  add(state.blends);
  add(state.blendSource);
  add(state.blendDestination);
  add(state.velocityKept);
  add(state.clears);
  GLfloat clearValues[5] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearValues);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, clearValues + 4);
  add(clearValues);
}

void PassInputs::addCamera(const Camera& camera) {
  add(camera.projection);
  add(camera.view);
  add(camera.cubeFaceViews);
  add(camera.oldView);
  add(camera.oldProjection);
  add(camera.width);
  add(camera.height);
  add(camera.eye);
  add(camera.useCubeFaceViews);
}

void PassInputs::addLight(const Light& light) {
  add(light.position);
  add(light.ambient);
  add(light.diffuse);
  add(light.specular);
  add(light.term1);
  add(light.term2);
  add(light.term3);
  add(light.specularExponent);
  add(light.shadowCamera);
  if (light.shadowCamera) {
    add(light.shadowCamera->projection);
    add(light.shadowCamera->view);
  }
}

// The walk the renderer draws: a node without geometry ends its branch.
void PassInputs::addNode(const SceneNode* node, int passIndex, const RendererOpenGL& renderer) {
  if (!node || !node->geometry) return;
  const Geometry& geometry = *node->geometry;
  add(&geometry);
  add(geometry.keepsBackFaces);
  if (passIndex >= 0) {
    addUniformSources(geometry, passIndex, renderer);
    addTextures(geometry);
    addVertices(geometry, passIndex);
  }
  add(node->children.size());
  for (const SceneNode* child : node->children) addNode(child, passIndex, renderer);
}

void PassInputs::addUniformSources(const Geometry& geometry, int passIndex, const RendererOpenGL& renderer) {
  const Shader* shader = geometry.shaderFor(passIndex);
  add(shader ? shader->program() : GLuint{0});
  if (const LocationMap* locations = PerPass(geometry.uniformLocations, passIndex)) {
    for (const auto& [location, code] : *locations) {
      add(location);
      add(code);
      if (code == kUniformDeltaTime) add(renderer.deltaTime);
    }
  }
  add(geometry.modelAt(renderer.time));
  const bool hasOldModel = passIndex < static_cast<int>(geometry.oldModel.size());
  add(hasOldModel);
  if (hasOldModel) add(geometry.oldModel[passIndex]);
  add(geometry.material.get());
  if (geometry.material) {
    const Material& material = *geometry.material;
    add(material.emissive);
    add(material.ambient);
    add(material.diffuse);
    add(material.specular);
    add(material.shininess);
  }
  add(geometry.boneCount);
  for (const std::vector<Mat4>* palette : {&geometry.bones, &geometry.oldBones}) {
    const size_t count = std::min(palette->size(), static_cast<size_t>(std::max(geometry.boneCount, 0)));
    add(count);
    for (size_t i = 0; i < count; ++i) add((*palette)[i]);
  }
  if (const auto* uniforms = PerPass(geometry.customUniforms, passIndex)) {
    for (const CustomUniform* uniform : *uniforms) {
      if (!uniform) continue;
      add(uniform->location);
      add(uniform->type);
      add(uniform->value != nullptr);
      if (!uniform->value) continue;
      for (int i = 0; i < CustomUniformFloats(uniform->type); ++i) add(uniform->value[i]);
    }
  }
}

void PassInputs::addTextures(const Geometry& geometry) {
  for (const auto& [unit, texture] : geometry.textures) {
    if (!texture) continue;
    add(unit);
    add(texture->target());
    add(texture->readName());
    if (withContents_) add(TextureVersion(texture->readName()));
  }
}

void PassInputs::addVertices(const Geometry& geometry, int passIndex) {
  const auto* vertices = dynamic_cast<const VertexGeometry*>(&geometry);
  add(vertices != nullptr);
  if (!vertices) return;
  add(vertices->vertexArray);
  add(vertices->drawMode);
  add(vertices->indexCount);
  add(vertices->indexBuffer);
  add(BufferVersion(vertices->indexBuffer));
  if (const LocationMap* locations = PerPass(vertices->attributeLocations, passIndex)) {
    for (const auto& [location, code] : *locations) {
      GLuint buffer = 0;
      int components = 0;
      vertices->attributeBuffer(code, buffer, components);
      add(location);
      add(code);
      add(buffer);
      add(components);
      add(BufferVersion(buffer));
    }
  }
}

}  // namespace lumivane
