#pragma once

#include <memory>
#include <string>

#include "app/setup/SceneObjects.h"

namespace lumivane {

class Geometry;
class ModelloaderFBX;
class Shader;
class VertexGeometry;

// The steps every set-up group repeats when it prepares a drawable object.

// Builds "../shader/" + baseName and binds its outputs ("out_color", and "out_motionblur" for
// the programs that write the velocity image). A program that fails to build stays in the scene
// with program 0; its build already said why.
Program BuildProgram(const std::string& baseName);
// The same files built with WITHOUT_VELOCITY defined, "out_color" its one output: for targets
// without a velocity image, where it draws the same colour with less work a vertex.
Program BuildProgramWithoutVelocity(const std::string& baseName);

// setShader, then the program's attribute and uniform maps, for one pass index.
void UseProgram(Geometry& geometry, int passIndex, const Program& program);

// Appends a custom uniform reading `value` to the pass's list (the list must be sized).
void AddCustomUniform(Geometry& geometry, int passIndex, const std::string& name, int type, const float* value);

// Keep the object in the scene for the rest of the process and return it.
Shader* Keep(std::unique_ptr<Shader> shader);
SceneNode* Keep(std::unique_ptr<SceneNode> node);
VertexGeometry* Keep(std::unique_ptr<VertexGeometry> geometry);
ModelloaderFBX* Keep(std::unique_ptr<ModelloaderFBX> loader);

// Loads a model file and keeps its loader (and so its meshes and scene) in the scene.
ModelloaderFBX& LoadModelFile(const std::string& path, bool skeletonMode);

// The first mesh of a model-mode file as a geometry kept by the scene; null for a file without
// meshes.
VertexGeometry* FirstMesh(const ModelloaderFBX& loader);

// Uploads every texture the object brought from its file.
void UploadTextures(const Geometry& geometry);

// A new node with `geometry`, kept by the scene.
SceneNode* NewNode(Geometry* geometry);

// A screen quad kept by the scene.
Geometry* NewScreenQuad();

// A render pass: index, root, camera, the scene light, an optional first target and the GL
// state it draws with.
void SetUpPass(RenderPass& pass, int passIndex, SceneNode* root, Camera& camera, const FBOPtr& target = nullptr,
               const PassState& state = {});
// Front or back faces culled, the rest as by default.
PassState CullingState(PassState::Cull cull);
// Blended over the target by the factors, tested against its depth and leaving it.
PassState BlendingState(GLenum source, GLenum destination);
// See-through surfaces over what the main pass left: blended by their colour, no depth writes,
// no clear. Their programs write no velocity, so motion blur's velocity image under them stays.
PassState SeeThroughState();

// The renderer's error check, between set-up steps.
void CheckSetupErrors();

}  // namespace lumivane
