#include "app/state/FreeLookState.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/SetupGroups.h"
#include "core/Console.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

FBOPtr Target(int size, GLenum internalFormat, GLenum filter, int colourTextures = 1) {
  return std::make_shared<FBO>(size, size, false, internalFormat, filter, filter, 0, colourTextures);
}

void SetUpScreenCamera(Camera& camera, int size, const Vec3& eye, const Vec3& center) {
  camera.setViewport(size, size);
  camera.setOrtho(-1, 1, -1, 1, -30, 30);
  camera.setLookAt(eye, center, {0, 1, 0});
}

}  // namespace

void CreateRendererAndTargets() {
  SceneObjects& scene = Scene();
  PrintLine("__________");
  PrintLine("Load Scene");
  scene.renderer = std::make_unique<RendererOpenGL>();
  // Colour in [0, 1] and the eye distance in alpha: half floats hold both closer than the
  // window's 8 bits show.
  scene.fboScene = Target(800, GL_RGBA16F, GL_LINEAR);
  scene.fboBloom800 = Target(800, GL_RGBA8, GL_NEAREST);
  scene.fboBloomBlurred800 = Target(800, GL_RGBA8, GL_NEAREST);
  scene.fboBloomBlurred400 = Target(400, GL_RGBA8, GL_LINEAR);
  scene.fboBloomBlurred200 = Target(200, GL_RGBA8, GL_LINEAR);
  scene.fboBloomBlurred100 = Target(100, GL_RGBA8, GL_LINEAR);
  scene.fboMotionBlur = Target(800, GL_RGBA16F, GL_LINEAR, 2);
  // The shadow map holds two moments, and every reader fetches level-0 texels: two float
  // channels and no mipmaps give the same values at a fraction of the writes.
  // The blur never reads its own output back: while the casters and the light stand still its
  // input stays the same and its result can be kept.
  scene.fboShadowUnblurred = Target(1024, GL_RG32F, GL_LINEAR);
  scene.fboShadow = std::make_shared<FBO>(1024, 1024, true, GL_RG32F, GL_LINEAR, GL_LINEAR, 0, 1);
}

void CreateCamerasAndLight() {
  SceneObjects& scene = Scene();
  // Both scene cameras look from the free-look start until they follow their files' cameras.
  const FreeLookState& freeLook = FreeLook();
  for (Camera* camera : {&scene.sceneCamera1, &scene.sceneCamera2}) {
    camera->setViewport(800, 800);
    camera->setPerspective(85, 1, 1, 200);
    camera->setLookAt(freeLook.eye, freeLook.eye + freeLook.direction, {0, 1, 0});
  }
  scene.lightCamera.setViewport(1024, 1024);
  scene.lightCamera.setPerspective(45, 1, 1, 250);
  scene.lightCamera.setLookAt({20, 40, 0}, {0, 0, 0}, {0, 1, 0});

  scene.shadowBlurCamera.setViewport(1024, 1024);
  scene.shadowBlurCamera.setOrtho(-1, 1, -1, 1, -20, 20);
  scene.shadowBlurCamera.setLookAt({0, 0, -1}, {0, 0, 0}, {0, 1, 0});

  Light& light = scene.light;
  light.position = {20, 40, 0};
  light.ambient = {0.1f, 0.1f, 0.1f, 1};
  light.diffuse = {0.8f, 0.8f, 0.8f, 1};
  light.specular = {1, 1, 1, 1};
  light.specularExponent = 10;
  light.shadowCamera = &scene.lightCamera;

  SetUpScreenCamera(scene.screenCamera, 800, {0, 0, -1}, {0, 0, 0});
}

}  // namespace lumivane
