#include "scene/RendererOpenGL.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "core/Console.h"
#include "core/ContentVersions.h"
#include "core/FBO.h"
#include "core/GlBufferDeletion.h"
#include "core/GlDiagnostics.h"
#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/PassObserver.h"
#include "scene/PerPass.h"
#include "scene/RenderPass.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

// Shown instead of an image that was never loaded, so the mistake is visible on screen.
constexpr unsigned char kMissingImagePixel[4] = {255, 0, 255, 255};

bool HoldsItsPixels(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() >= static_cast<size_t>(image.width) * image.height * 4;
}

void SetMatrix(int location, const Mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, m.data()); }
void SetVec4(int location, const Vec4& v) { glUniform4fv(location, 1, v.data()); }

// Only a target built with mipmaps or sampled through them has levels worth refreshing; the
// others would pay for a full mipmap chain per pass that nothing reads.
bool UsesMipmaps(const FBO& target) {
  switch (target.minFilter) {
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR:
      return true;
    default:
      return target.mipmapMode != 0;
  }
}

// Sets a material code (33 to 37); false for any other code.
bool SetMaterialUniform(int location, int code, const Material& material) {
  switch (code) {
    case kUniformMaterialEmissive:
      SetVec4(location, material.emissive);
      return true;
    case kUniformMaterialAmbient:
      SetVec4(location, material.ambient);
      return true;
    case kUniformMaterialDiffuse:
      SetVec4(location, material.diffuse);
      return true;
    case kUniformMaterialSpecular:
      SetVec4(location, material.specular);
      return true;
    case kUniformMaterialShininess:
      glUniform1f(location, material.shininess);
      return true;
    default:
      return false;
  }
}

bool IsLayered(const FBO* target) {
  return target && (target->kind == kTexture3D || target->kind == kTextureCubeMap);
}

struct LayerRange {
  int first, count;
};

LayerRange LayersDrawn(const RenderPass& pass, const FBO& target) {
  const int first = std::clamp(pass.firstLayer, 0, target.layerCount);
  const int left = target.layerCount - first;
  return {first, pass.layerCount > 0 ? std::min(pass.layerCount, left) : left};
}

// Whether a clear at the start of a pass leaves nothing of the target's earlier contents: cube
// faces are cleared whenever drawn, 2D targets when the renderer clears on pass, and only while
// no mask or scissor keeps part of the target from the clear. A pass's drawn area is no such
// scissor: it is lifted before this is asked, and it held the clear to what the draws could reach.
bool ClearsWhatItDraws(const FBO& target, const PassState& state) {
  const bool clears = target.kind == kTextureCubeMap || (target.kind == kTexture2D && state.clears);
  if (!clears || glIsEnabled(GL_SCISSOR_TEST) || !state.depthWrites) return false;
  return !(state.velocityKept && target.drawBuffers.size() > 1);
}

void ApplyPassState(const PassState& state) {
  if (state.cull == PassState::Cull::kNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(state.cull));
  }
  if (state.depthTests)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(state.depthWrites ? GL_TRUE : GL_FALSE);
  if (state.blends) {
    glEnable(GL_BLEND);
    glBlendFunc(state.blendSource, state.blendDestination);
  } else {
    glDisable(GL_BLEND);
  }
  const GLboolean velocity = state.velocityKept ? GL_FALSE : GL_TRUE;
  glColorMaski(1, velocity, velocity, velocity, velocity);
}

// The view of layer i: the cube face's when the camera renders cube faces.
const Mat4& LayerView(const Camera& camera, int layer) {
  const bool hasFace = layer >= 0 && layer < static_cast<int>(camera.cubeFaceViews.size());
  return camera.useCubeFaceViews && hasFace ? camera.cubeFaceViews[layer] : camera.view;
}

// What each attribute location of the pass's program reads from the geometry.
VertexArrayBindings::Slots WantedAttributes(const VertexGeometry& geometry, int passIndex) {
  VertexArrayBindings::Slots wanted{};
  const LocationMap* locations = PerPass(geometry.attributeLocations, passIndex);
  if (!locations) return wanted;
  for (const auto& [location, code] : *locations) {
    if (location < 0 || location >= VertexArrayBindings::kMaxLocations) continue;
    VertexArrayBindings::Slot& slot = wanted[location];
    if (!geometry.attributeBuffer(code, slot.buffer, slot.components)) slot = {};
  }
  return wanted;
}

// A pass's drawn area as a scissor over its clears as well as its draws, so that the area is
// all a drawing changes. Lifting it leaves the box as it was: the next passes' inputs hold it.
class AreaScissor {
 public:
  explicit AreaScissor(const std::optional<TexelRect>& area) : on_(area.has_value()) {
    if (!on_) return;
    glGetIntegerv(GL_SCISSOR_BOX, box_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area->x0, area->y0, area->width(), area->height());
  }
  void lift() {
    if (!on_) return;
    glDisable(GL_SCISSOR_TEST);
    glScissor(box_[0], box_[1], box_[2], box_[3]);
    on_ = false;
  }

 private:
  bool on_;
  GLint box_[4] = {};
};

}  // namespace

// --- simple operations -----------------------------------------------------------------------

void RendererOpenGL::clearColour() { glClear(GL_COLOR_BUFFER_BIT); }
void RendererOpenGL::clearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }
void RendererOpenGL::clearStencil() { glClear(GL_STENCIL_BUFFER_BIT); }
// A core-profile context has no accumulation buffer; clearing it would only raise an error.
void RendererOpenGL::clearAccumulation() {}
void RendererOpenGL::setClearColour(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void RendererOpenGL::present() {
  if (window_) glfwSwapBuffers(window_);
}
int RendererOpenGL::checkErrors() { return static_cast<int>(CheckGLError()); }
void RendererOpenGL::cullFront() { glCullFace(GL_FRONT); }
void RendererOpenGL::cullBack() { glCullFace(GL_BACK); }
void RendererOpenGL::enableCulling() { glEnable(GL_CULL_FACE); }
void RendererOpenGL::disableCulling() { glDisable(GL_CULL_FACE); }

// --- textures ----------------------------------------------------------------------------------

void RendererOpenGL::loadTransferTexture(const TransferTexturePtr& texture) {
  PrintLine("Load TransferTexture::TransferTexturePtr");
  if (!texture || texture->firstName != 0) return;
  PrintLine("Load TransferTexture::TransferTexturePtr 1");
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  PrintLine("Load TransferTexture::TransferTexturePtr 2");
  PrintLine("<<<<<<<<<<<<<<<<<");
  PrintLine("TexName: ", name);
  PrintLine("Load TransferTexture::TransferTexturePtr 3");
  setLinearClampedSampling(GL_TEXTURE_1D);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, texture->count, 0, GL_RGBA, GL_FLOAT,
               texture->texels.data());
  PrintLine("Load TransferTexture::TransferTexturePtr 4");
  texture->firstName = name;
  MarkTextureWritten(name);
  checkErrors();
  glBindTexture(GL_TEXTURE_1D, 0);
}

void RendererOpenGL::loadTexture(const TexturePtr& texture) {
  if (!texture || texture->firstName != 0) return;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  setLinearClampedSampling(GL_TEXTURE_2D);
  const Image* image = texture->image.get();
  if (image && image->loaded && HoldsItsPixels(*image)) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels.data());
  } else {
    const std::string& file = image && !image->path.empty() ? image->path : texture->name;
    PrintError("Texture \"", file, "\": image was never loaded, using a 1 x 1 magenta texture");
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kMissingImagePixel);
  }
  texture->firstName = name;
  MarkTextureWritten(name);
  checkErrors();
}

void RendererOpenGL::bindTexture(const TexturePtr& texture, int unit) {
  if (!texture) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(texture->target(), texture->readName());
}

void RendererOpenGL::unbindTexture(const TexturePtr& texture, int unit) {
  if (!texture) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(texture->target(), 0);
}

// --- passes ------------------------------------------------------------------------------------

void RendererOpenGL::renderPass(RenderPass* pass) {
  if (!pass) return;
  const FBOPtr target = pass->firstTarget();
  const bool drawsIntoTarget = pass->drawsIntoTarget();
  PassInputs inputs;
  if (keptTargets_.enabled() && drawsIntoTarget) {
    inputs = PassInputs(*pass, *this);
    if (keptTargets_.holds(*pass, inputs, *target)) {
      keepTarget(*pass, target.get());
      return;
    }
  }
  if (passObserver_) passObserver_->passBegins(*pass);
  currentPass = pass;
  resetPassState();
  ApplyPassState(pass->state);
  setViewport(*pass);
  AreaScissor scissor(pass->drawnArea);

  passTarget_ = target.get();
  if (drawsIntoTarget) {
    bindTarget(*target, pass->state.clears);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (pass->state.clears) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  if (drawsIntoTarget && IsLayered(target.get()))
    drawLayers(*pass, *target);
  else
    drawNode(pass->root);

  resetPassState();
  scissor.lift();
  passTarget_ = nullptr;
  if (drawsIntoTarget) {
    keptTargets_.drawn(*pass, std::move(inputs), *target, ClearsWhatItDraws(*target, pass->state));
    finishTarget(*target);
  }
  ApplyPassState(PassState());
  if (passObserver_) passObserver_->passEnds(*pass);
}

void RendererOpenGL::walkPass(RenderPass& pass) {
  keepTarget(pass, pass.drawsIntoTarget() ? pass.firstTarget().get() : nullptr);
}

void RendererOpenGL::setViewport(const RenderPass& pass) {
  const Camera* camera = pass.camera;
  glViewport(0, 0, camera ? camera->width : windowWidth, camera ? camera->height : windowHeight);
}

// Leaves the GL state and the geometries' model matrices as a drawing would, without drawing.
// The observer still sees the pass, so a profile counts it, at what keeping it costs.
void RendererOpenGL::keepTarget(RenderPass& pass, FBO* target) {
  if (passObserver_) passObserver_->passBegins(pass);
  currentPass = &pass;
  setViewport(pass);
  const int walks = IsLayered(target) ? LayersDrawn(pass, *target).count : 1;
  drawing_ = false;
  for (int walk = 0; walk < walks; ++walk) drawNode(pass.root);
  drawing_ = true;
  if (target)
    finishTarget(*target);
  else
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (passObserver_) passObserver_->passEnds(pass);
}

void RendererOpenGL::bindTarget(const FBO& target, bool clears) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.writtenFramebuffer());
  if (target.kind != kTexture3D && target.kind != kTextureCubeMap && clears)
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawBuffers(static_cast<GLsizei>(target.drawBuffers.size()), target.drawBuffers.data());
}

// Layer by layer, the whole tree into each: one attachment change per layer rather than per
// draw, which a tiling rasterizer pays for with a flush. Every cube face drawn is cleared first,
// whatever the pass's state says.
void RendererOpenGL::drawLayers(const RenderPass& pass, FBO& target) {
  const LayerRange layers = LayersDrawn(pass, target);
  for (int layer = layers.first; layer < layers.first + layers.count; ++layer) {
    if (target.kind == kTextureCubeMap) {
      target.attachCubeFace(layer);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      target.attachVolumeLayer(layer);
    }
    currentLayer_ = layer;
    drawNode(pass.root);
  }
  currentLayer_ = -1;
}

void RendererOpenGL::finishTarget(FBO& target) {
  switch (target.kind) {
    case kTexture2D:
      if (target.doubleBuffered) target.flip();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      if (UsesMipmaps(target)) {
        glBindTexture(GL_TEXTURE_2D, target.readName());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
      }
      break;
    case kTexture3D:
    case kTextureCubeMap:
      target.flip();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glBindTexture(target.target(), 0);
      break;
    default:
      break;
  }
}

void RendererOpenGL::drawNode(SceneNode* node) {
  if (!node || !node->geometry) return;
  Geometry& geometry = *node->geometry;
  currentGeometry = &geometry;
  objectStartTime = geometry.startTime;
  drawGeometry();
  for (SceneNode* child : node->children) drawNode(child);
}

void RendererOpenGL::drawGeometry() {
  Geometry& geometry = *currentGeometry;
  const int passIndex = currentPass->passIndex;
  objectTime = std::max(time - objectStartTime, 0.0f);
  model = geometry.modelAt(time);
  geometry.currentModel = model;
  if (passIndex < 0) {  // no geometry has a program, or an old model matrix, for it
    reportUndrawable(geometry, passIndex);
    return;
  }
  if (static_cast<int>(geometry.oldModel.size()) <= passIndex)
    geometry.oldModel.resize(passIndex + 1);
  oldModel = geometry.oldModel[passIndex];

  if (drawing_ && !outsideView(geometry) && useProgramFor(geometry)) {
    setUniforms(geometry);
    checkErrors();
    bindGeometryTextures(geometry);
    const bool bothFaces = geometry.keepsBackFaces && currentPass->state.cull == PassState::Cull::kBack;
    if (bothFaces) glDisable(GL_CULL_FACE);
    drawCurrentGeometry();
    if (bothFaces) glEnable(GL_CULL_FACE);
  }
  geometry.oldModel[passIndex] = geometry.currentModel;
}

bool RendererOpenGL::outsideView(const Geometry& geometry) const {
  const Camera* camera = currentPass->camera;
  const auto* mesh = dynamic_cast<const VertexGeometry*>(&geometry);
  if (!camera || !mesh || !geometry.placedByCamera(currentPass->passIndex)) return false;
  const Mat4 clipFromObject = camera->projection * LayerView(*camera, currentLayer_) * model;
  return OutsideClipVolume(clipFromObject, mesh->drawnBounds());
}

bool RendererOpenGL::useProgramFor(Geometry& geometry) {
  const int passIndex = currentPass->passIndex;
  // Its program may have been rebuilt since the last draw; the new look-ups unbind the program.
  if (geometry.refreshLocations(passIndex)) boundProgram_ = 0;
  const Shader* shader = geometry.shaderFor(passIndex);
  const GLuint program = shader ? shader->program() : 0;
  if (program == 0) {
    reportUndrawable(geometry, passIndex);
    return false;
  }
  if (program != boundProgram_) {
    glUseProgram(program);
    boundProgram_ = program;
  }
  return true;
}

void RendererOpenGL::reportUndrawable(const Geometry& geometry, int passIndex) {
  if (reportedUndrawable_.insert(&geometry).second)
    PrintError("Geometry without a usable program for pass index ", passIndex, ": not drawn");
}

// --- uniforms ----------------------------------------------------------------------------------

void RendererOpenGL::setUniforms(const Geometry& geometry) {
  const LocationMap* locations = PerPass(geometry.uniformLocations, currentPass->passIndex);
  if (!locations) return;
  for (const auto& [location, code] : *locations)
    if (location >= 0) setUniform(location, code, geometry);
}

void RendererOpenGL::setUniform(int location, int code, const Geometry& geometry) {
  if (setGeometryUniform(location, code, geometry)) return;
  if (const Camera* camera = currentPass->camera; camera && setCameraUniform(location, code, *camera))
    return;
  if (const Light* light = currentPass->light) setLightUniform(location, code, *light);
}

bool RendererOpenGL::setGeometryUniform(int location, int code, const Geometry& geometry) const {
  if (SetMaterialUniform(location, code, geometry.material ? *geometry.material : DefaultMaterial()))
    return true;
  if (code >= kUniformTextureUnit0 && code <= kUniformTextureUnit7) {
    glUniform1i(location, code - kUniformTextureUnit0);
    return true;
  }
  switch (code) {
    case kUniformIdentity:
      SetMatrix(location, Mat4());
      return true;
    case kUniformModel:
      SetMatrix(location, model);
      return true;
    case kUniformOldModel:
      SetMatrix(location, oldModel);
      return true;
    case kUniformNormalMatrix:
      glUniformMatrix3fv(location, 1, GL_FALSE, normalMatrix(model).data());
      return true;
    case kUniformVolumeSize:
      glUniform3f(location, 64, 64, 64);
      return true;
    case kUniformDeltaTime:
      glUniform1f(location, deltaTime);
      return true;
    case kUniformBones:
    case kUniformOldBones: {
      const std::vector<Mat4>& palette = code == kUniformBones ? geometry.bones : geometry.oldBones;
      const int count = std::min(geometry.boneCount, static_cast<int>(palette.size()));
      if (count > 0) glUniformMatrix4fv(location, count, GL_FALSE, palette.front().data());
      return true;
    }
    default:
      return false;
  }
}

bool RendererOpenGL::setCameraUniform(int location, int code, const Camera& camera) const {
  switch (code) {
    case kUniformView:
      SetMatrix(location, camera.view);
      return true;
    case kUniformOldView:
      SetMatrix(location, camera.oldView);
      return true;
    case kUniformProjection:
      SetMatrix(location, camera.projection);
      return true;
    case kUniformOldProjection:
      SetMatrix(location, camera.oldProjection);
      return true;
    case kUniformModelViewProjection:
      SetMatrix(location, camera.projection * camera.view * model);
      return true;
    case kUniformOldModelViewProjection:
      SetMatrix(location, camera.oldProjection * camera.oldView * oldModel);
      return true;
    case kUniformViewportWidth:
      glUniform1i(location, camera.width);
      return true;
    case kUniformViewportHeight:
      glUniform1i(location, camera.height);
      return true;
    case kUniformViewportSize:
      glUniform2i(location, camera.width, camera.height);
      return true;
    case kUniformEyePosition:
      glUniform3fv(location, 1, camera.eye.data());
      return true;
    default:
      return false;
  }
}

void RendererOpenGL::setLightUniform(int location, int code, const Light& light) const {
  switch (code) {
    case kUniformLightModelViewProjection:
      if (const Camera* shadow = light.shadowCamera)
        SetMatrix(location, shadow->projection * shadow->view * model);
      break;
    case kUniformLightPosition:
      glUniform3fv(location, 1, light.position.data());
      break;
    case kUniformLightAmbient:
      SetVec4(location, light.ambient);
      break;
    case kUniformLightDiffuse:
      SetVec4(location, light.diffuse);
      break;
    case kUniformLightSpecular:
      SetVec4(location, light.specular);
      break;
    case kUniformLightTerm1:
      glUniform1f(location, light.term1);
      break;
    case kUniformLightTerm2:
      glUniform1f(location, light.term2);
      break;
    case kUniformLightTerm3:
      glUniform1f(location, light.term3);
      break;
    case kUniformLightSpecularExponent:
      glUniform1f(location, light.specularExponent);
      break;
    default:
      break;
  }
}

void RendererOpenGL::setLayerUniforms(const Geometry& geometry, int layer, int layerCount) {
  const LocationMap* locations = PerPass(geometry.uniformLocations, currentPass->passIndex);
  const Camera* camera = currentPass->camera;
  if (!locations) return;
  for (const auto& [location, code] : *locations) {
    if (location < 0) continue;
    if (code == kUniformLayer) {
      glUniform1f(location, static_cast<float>(layer) / static_cast<float>(layerCount));
    } else if (camera && code == kUniformView) {
      SetMatrix(location, LayerView(*camera, layer));
    } else if (camera && code == kUniformModelViewProjection) {
      SetMatrix(location, camera->projection * LayerView(*camera, layer) * model);
    }
  }
}

// --- textures and vertex arrays of a draw ------------------------------------------------------

void RendererOpenGL::activateUnit(int unit) {
  if (unit == activeUnit_) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  activeUnit_ = unit;
}

// Binds the geometry's textures by unit and unbinds what the previous draw bound on units this
// geometry leaves empty, so each draw sees exactly its own textures.
void RendererOpenGL::bindGeometryTextures(const Geometry& geometry) {
  nextUnits_.clear();
  for (const auto& [unit, texture] : geometry.textures)
    if (texture) nextUnits_.push_back({unit, texture->target(), texture->readName()});

  for (const UnitBinding& old : boundUnits_) {
    const auto kept = std::find_if(nextUnits_.begin(), nextUnits_.end(), [&](const UnitBinding& b) {
      return b.unit == old.unit && b.target == old.target;
    });
    if (kept == nextUnits_.end()) {
      activateUnit(old.unit);
      glBindTexture(old.target, 0);
    }
  }
  for (const UnitBinding& next : nextUnits_) {
    const auto same = std::find_if(boundUnits_.begin(), boundUnits_.end(), [&](const UnitBinding& b) {
      return b.unit == next.unit && b.target == next.target && b.name == next.name;
    });
    if (same == boundUnits_.end()) {
      activateUnit(next.unit);
      glBindTexture(next.target, next.name);
    }
  }
  boundUnits_.swap(nextUnits_);
}

void RendererOpenGL::bindVertexArray(VertexGeometry& geometry) {
  if (geometry.vertexArray != boundVertexArray_) {
    glBindVertexArray(geometry.vertexArray);
    boundVertexArray_ = geometry.vertexArray;
  }
  VertexArrayBindings& bindings = geometry.arrayBindings;
  // After a deletion an unchanged name may stand for a new buffer: bind every name again.
  const bool namesMayBeStale = bindings.bufferDeletions != GlBufferDeletionCount();
  const VertexArrayBindings::Slots wanted = WantedAttributes(geometry, currentPass->passIndex);
  for (int location = 0; location < VertexArrayBindings::kMaxLocations; ++location) {
    VertexArrayBindings::Slot& held = bindings.slots[location];
    const VertexArrayBindings::Slot& want = wanted[location];
    const bool same = held.buffer == want.buffer && held.components == want.components;
    if (same && !(namesMayBeStale && want.buffer != 0)) continue;
    const GLuint index = static_cast<GLuint>(location);
    if (want.buffer == 0) {
      glDisableVertexAttribArray(index);
    } else {
      if (held.buffer == 0) glEnableVertexAttribArray(index);
      glBindBuffer(GL_ARRAY_BUFFER, want.buffer);
      glVertexAttribPointer(index, want.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    held = want;
  }
  if (bindings.elementBuffer != geometry.indexBuffer || (namesMayBeStale && geometry.indexBuffer != 0)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.indexBuffer);
    bindings.elementBuffer = geometry.indexBuffer;
  }
  bindings.bufferDeletions = GlBufferDeletionCount();
}

// Points go through the index buffer too, so an installed depth order decides the blending order.
void RendererOpenGL::drawOnce(const VertexGeometry& geometry) {
  const GLenum mode = geometry.drawMode == Geometry::kPoints ? GL_POINTS : GL_TRIANGLES;
  glDrawElements(mode, geometry.indexCount, GL_UNSIGNED_INT, nullptr);
}

int RendererOpenGL::drawCurrentGeometry() {
  auto* geometry = dynamic_cast<VertexGeometry*>(currentGeometry);
  if (!geometry || !currentPass) return 0;
  if (const auto* uniforms = PerPass(geometry->customUniforms, currentPass->passIndex))
    for (const CustomUniform* uniform : *uniforms)
      if (uniform) setCustomUniform(*uniform);
  bindVertexArray(*geometry);

  if (currentLayer_ >= 0) setLayerUniforms(*geometry, currentLayer_, passTarget_->layerCount);
  drawOnce(*geometry);
  return 0;
}

// Forgets (and undoes) what earlier draws left bound, at the start and the end of a pass.
void RendererOpenGL::resetPassState() {
  for (const UnitBinding& bound : boundUnits_) {
    activateUnit(bound.unit);
    glBindTexture(bound.target, 0);
  }
  boundUnits_.clear();
  if (boundProgram_ != 0) glUseProgram(0);
  if (boundVertexArray_ != 0) glBindVertexArray(0);
  boundProgram_ = boundVertexArray_ = 0;
  activeUnit_ = -1;
}

}  // namespace lumivane
