#pragma once

#include <GL/glew.h>

#include <memory>

#include "core/NameMap.h"

namespace lumivane {

class ParticleSprites;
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
