#include "support/ScreenQuadPass.h"

#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/VertexGeometry.h"

namespace lumivane::test {

void DrawScreenQuad(VertexGeometry& quad, const FBOPtr& target) {
  SceneNode root(&quad);
  Camera camera;
  camera.setViewport(target->width, target->height);
  camera.setOrtho(-1, 1, -1, 1, -30, 30);
  camera.setLookAt({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
  Light light;
  light.shadowCamera = &camera;
  RenderPass pass;
  pass.root = &root;
  pass.camera = &camera;
  pass.light = &light;
  pass.addTarget(target);
  RendererOpenGL renderer;
  renderer.renderPass(&pass);
}

}  // namespace lumivane::test
