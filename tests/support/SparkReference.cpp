#include "support/SparkReference.h"

#include <string>

#include "core/Shader.h"
#include "particles/ParticleSprites.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"

namespace lumivane::test {

std::unique_ptr<Shader> SparkReferenceProgram() {
  std::unique_ptr<Shader> program;
  CaptureConsole([&] {
    program = std::make_unique<Shader>(std::string(LUMIVANE_TEST_DATA) + "/particles/spark");
    program->bindFragmentOutput("out_color");
  });
  return program;
}

const NameMap& SparkReferenceAttributes() {
  static const NameMap attributes = {{"in_position", kAttributePosition}, {"in_spark", kAttributeTexCoord}};
  return attributes;
}

const NameMap& SparkReferenceUniforms() {
  static const NameMap uniforms = {{"materialAmbientColor", kUniformMaterialAmbient},
                                   {"materialDiffuseColor", kUniformMaterialDiffuse},
                                   {"materialSpecularColor", kUniformMaterialSpecular},
                                   {"lightAmbientColor", kUniformLightAmbient},
                                   {"lightDiffuseColor", kUniformLightDiffuse},
                                   {"lightSpecularColor", kUniformLightSpecular},
                                   {"lightPosition", kUniformLightPosition},
                                   {"specular", kUniformLightSpecularExponent},
                                   {"tex", kUniformTextureUnit0}};
  return uniforms;
}

void UseSparkReferenceProgram(VertexGeometry& geometry, Shader& program) {
  geometry.setShader(&program, 0);
  geometry.resolveAttributes(0, SparkReferenceAttributes());
  geometry.resolveUniforms(0, SparkReferenceUniforms());
}

RenderPass SparkReferencePass(SceneNode& root, Camera& camera, Light& light, const FBOPtr& target) {
  RenderPass pass;
  pass.root = &root;
  pass.camera = &camera;
  pass.light = &light;
  pass.setTarget(target);
  pass.state.depthWrites = false;
  pass.state.blends = true;
  pass.state.blendSource = GL_SRC_ALPHA;
  pass.state.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
  return pass;
}

namespace {

GLuint BufferOf(const std::vector<float4>& contents) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(contents.size() * sizeof(float4)), contents.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return buffer;
}

}  // namespace

SpriteBuffers::SpriteBuffers(const ParticleSprites& sprites, VertexGeometry& geometry)
    : geometry_(geometry), buffers_{BufferOf(sprites.clipCorners), BufferOf(sprites.sparkValues)} {
  geometry_.positionBuffer = buffers_[0];
  geometry_.texCoordBuffers[0] = buffers_[1];
}

SpriteBuffers::~SpriteBuffers() {
  geometry_.positionBuffer = 0;
  geometry_.texCoordBuffers[0] = 0;
  glDeleteBuffers(2, buffers_);
}

}  // namespace lumivane::test
