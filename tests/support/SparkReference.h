#pragma once

#include <GL/glew.h>

#include <memory>

#include "core/NameMap.h"
#include "scene/RenderPass.h"

namespace lumivane {

class Camera;
class ParticleSprites;
struct Light;
struct SceneNode;
class Shader;
class VertexGeometry;

namespace test {

// The particle program the rasterizer drew the sparks with before the compute runtime's threads
// took them over (tests/data/particles/spark): the reference their drawing is compared against.
std::unique_ptr<Shader> SparkReferenceProgram();
// Its attributes and uniforms, named as the demo resolved them.
const NameMap& SparkReferenceAttributes();
const NameMap& SparkReferenceUniforms();
// The geometry drawn with it, its names resolved.
void UseSparkReferenceProgram(VertexGeometry& geometry, Shader& program);

// The pass that draws the tree into the target as the demo's particle pass did: blended by the
// sparks' alpha, with depth writes off, tested against the target's depth.
RenderPass SparkReferencePass(SceneNode& root, Camera& camera, Light& light, const FBOPtr& target);

// Built sprites in GL buffers, installed as the geometry's positions and spark values, for the
// rasterizer to draw; detached and deleted with the object.
class SpriteBuffers {
 public:
  SpriteBuffers(const ParticleSprites& sprites, VertexGeometry& geometry);
  ~SpriteBuffers();
  SpriteBuffers(const SpriteBuffers&) = delete;
  SpriteBuffers& operator=(const SpriteBuffers&) = delete;

 private:
  VertexGeometry& geometry_;
  GLuint buffers_[2] = {0, 0};
};

}  // namespace test
}  // namespace lumivane
