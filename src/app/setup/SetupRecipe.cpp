#include "app/setup/SetupRecipe.h"

#include "app/setup/ProgramInterfaces.h"
#include "core/Shader.h"
#include "scene/ModelloaderFBX.h"
#include "scene/RendererOpenGL.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

namespace {

Program Built(const std::string& baseName, std::vector<std::string> defines, bool velocityOutput) {
  Program program;
  program.interface = &ProgramInterfaceOf(baseName);
  program.shader = Keep(std::make_unique<Shader>("../shader/" + baseName, std::move(defines)));
  if (velocityOutput)
    program.shader->bindFragmentOutputs("out_color", "out_motionblur");
  else
    program.shader->bindFragmentOutput("out_color");
  return program;
}

}  // namespace

Program BuildProgram(const std::string& baseName) {
  return Built(baseName, {}, ProgramInterfaceOf(baseName).writesVelocity);
}

Program BuildProgramWithoutVelocity(const std::string& baseName) { return Built(baseName, {"WITHOUT_VELOCITY"}, false); }

void UseProgram(Geometry& geometry, int passIndex, const Program& program) {
  geometry.setShader(program.shader, passIndex);
  geometry.resolveAttributes(passIndex, program.interface->attributes);
  geometry.resolveUniforms(passIndex, program.interface->uniforms);
  geometry.setPlacedByCamera(passIndex, program.interface->placedByCamera);
  geometry.setPlacedThroughBones(passIndex, program.interface->placedThroughBones);
}

void AddCustomUniform(Geometry& geometry, int passIndex, const std::string& name, int type, const float* value) {
  auto uniform = std::make_unique<CustomUniform>();
  uniform->type = type;
  uniform->value = value;
  uniform->name = name;
  geometry.customUniforms.at(passIndex).push_back(uniform.get());
  Scene().ownedUniforms.push_back(std::move(uniform));
}

Shader* Keep(std::unique_ptr<Shader> shader) {
  Scene().ownedShaders.push_back(std::move(shader));
  return Scene().ownedShaders.back().get();
}

SceneNode* Keep(std::unique_ptr<SceneNode> node) {
  Scene().ownedNodes.push_back(std::move(node));
  return Scene().ownedNodes.back().get();
}

VertexGeometry* Keep(std::unique_ptr<VertexGeometry> geometry) {
  VertexGeometry* kept = geometry.get();
  Scene().ownedGeometries.push_back(std::move(geometry));
  return kept;
}

ModelloaderFBX* Keep(std::unique_ptr<ModelloaderFBX> loader) {
  Scene().ownedLoaders.push_back(std::move(loader));
  return Scene().ownedLoaders.back().get();
}

ModelloaderFBX& LoadModelFile(const std::string& path, bool skeletonMode) {
  return *Keep(std::make_unique<ModelloaderFBX>(path, skeletonMode));
}

VertexGeometry* FirstMesh(const ModelloaderFBX& loader) {
  if (loader.polyMeshes().empty()) return nullptr;
  return Keep(loader.getVertexGeometry(*loader.polyMeshes().front()));
}

void UploadTextures(const Geometry& geometry) {
  for (const auto& [unit, texture] : geometry.textures) Scene().renderer->loadTexture(texture);
}

SceneNode* NewNode(Geometry* geometry) { return Keep(std::make_unique<SceneNode>(geometry)); }

Geometry* NewScreenQuad() { return Keep(makeScreenQuad()); }

void SetUpPass(RenderPass& pass, int passIndex, SceneNode* root, Camera& camera, const FBOPtr& target,
               const PassState& state) {
  pass.passIndex = passIndex;
  pass.root = root;
  pass.camera = &camera;
  pass.light = &Scene().light;
  if (target) pass.addTarget(target);
  pass.state = state;
}

PassState CullingState(PassState::Cull cull) {
  PassState state;
  state.cull = cull;
  return state;
}

PassState BlendingState(GLenum source, GLenum destination) {
  PassState state;
  state.depthWrites = false;
  state.blends = true;
  state.blendSource = source;
  state.blendDestination = destination;
  return state;
}

PassState SeeThroughState() {
  PassState state = BlendingState(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
  state.velocityKept = true;
  state.clears = false;
  return state;
}

void CheckSetupErrors() { Scene().renderer->checkErrors(); }

}  // namespace lumivane
