// The renderer remembers which buffer names each vertex array holds. A driver may give a new
// buffer the name of a deleted one; Mesa does so at once when asked to (force_gl_names_reuse),
// which this suite asks for before its context exists.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/FBO.h"
#include "core/Shader.h"
#include "particles/CudaArray.h"
#include "scene/Camera.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"
#include "support/GlReadback.h"
#include "support/SharedBuffers.h"

namespace lumivane {
namespace {

const bool kNamesReused = setenv("force_gl_names_reuse", "true", 1) == 0;

// A one-element GL buffer holding one colour, owned as the particle streams are.
std::unique_ptr<CudaArray<float4>> ColourBuffer(const Vec4& colour) {
  auto array = std::make_unique<CudaArray<float4>>();
  test::CaptureConsole([&] { array->Init(1, false, true); });
  array->hostPtr[0] = make_float4(colour.x, colour.y, colour.z, colour.w);
  array->CopyToDevice(0, 1);
  return array;
}

TEST(VertexArrayNamesTest, ANewBufferUnderADeletedBuffersNameIsDrawnFrom) {
  ASSERT_TRUE(kNamesReused);
  ASSERT_TRUE(test::RequireSharedComputeContext());
  Shader program(std::string(LUMIVANE_TEST_DATA) + "/renderer/points");
  VertexGeometry point(std::vector<Vec4>{{0, 0, 0, 1}}, std::vector<Vec3>(1), std::vector<Vec2>(1),
                       std::vector<Vec4>{{0, 0, 0, 1}}, std::vector<Vec4>(), std::vector<uint32_t>{0});
  point.drawMode = Geometry::kPoints;
  point.setShader(&program, 0);
  point.resolveAttributes(0, {{"in_position", kAttributePosition}, {"in_tangent", kAttributeSet1}});
  SceneNode root(&point);
  Camera camera;
  camera.setViewport(1, 1);
  RenderPass pass;
  pass.camera = &camera;
  pass.root = &root;
  const FBOPtr target = std::make_shared<FBO>(1, 1, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
  pass.setTarget(target);
  RendererOpenGL renderer;
  // The pixel's colour after drawing the point with `colours` installed as its second stream.
  const auto drawWith = [&](GLuint colours) {
    point.texCoordBuffers[1] = colours;
    renderer.renderPass(&pass);
    return test::ReadTexture2D(target->firstName)[0];
  };

  const GLuint own = point.texCoordBuffers[1];
  auto red = ColourBuffer({1, 0, 0, 1});
  const GLuint redName = red->bufferId[0];
  EXPECT_EQ(drawWith(redName), Vec4(1, 0, 0, 1));
  point.texCoordBuffers[1] = own;  // detached, as the owners do before deleting
  red.reset();
  const auto green = ColourBuffer({0, 1, 0, 1});
  if (green->bufferId[0] != redName) GTEST_SKIP() << "this driver does not hand out names again";
  EXPECT_EQ(drawWith(green->bufferId[0]), Vec4(0, 1, 0, 1));
  point.texCoordBuffers[1] = own;
}

}  // namespace
}  // namespace lumivane
