// The smoke's set-up and its two passes with the demo's programs, on a density the test writes
// into the fluid's own volume texture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ComputeDevice.h"
#include "app/SceneObjects.h"
#include "app/SetupGroups.h"
#include "app/Smoke.h"
#include "fluid/CudaFluid.h"
#include "scene/RendererOpenGL.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

constexpr int kCells = 32;
constexpr int kFrameSize = 800;

// Density `dense` in the block of cells [0, extent) on every axis, none elsewhere.
void FillCornerBlock(GLuint volume, int extent, float dense) {
  std::vector<float> cells(kCells * kCells * kCells, 0.0f);
  for (int z = 0; z < extent; ++z)
    for (int y = 0; y < extent; ++y)
      for (int x = 0; x < extent; ++x) cells[(z * kCells + y) * kCells + x] = dense;
  glBindTexture(GL_TEXTURE_3D, volume);
  glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, kCells, kCells, kCells, GL_RED, GL_FLOAT, cells.data());
  glBindTexture(GL_TEXTURE_3D, 0);
}

struct Picture {
  std::vector<unsigned char> rgba;
  bool Dark(int x, int y) const {
    const unsigned char* pixel = &rgba[(static_cast<size_t>(y) * kFrameSize + x) * 4];
    return pixel[0] <= 2 && pixel[1] <= 2 && pixel[2] <= 2;
  }
};

class SmokeRayCastingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::RequireGlContext(), nullptr);
    test::CaptureConsole([] {
      ChooseComputeDevice();
      ResetScene();
      SceneObjects& scene = Scene();
      scene.renderer = std::make_unique<RendererOpenGL>();
      // Straight at the middle of the box's front face (z = -1.8), from 10.8 units before it.
      scene.sceneCamera2.setViewport(kFrameSize, kFrameSize);
      scene.sceneCamera2.setPerspective(85, 1, 1, 200);
      scene.sceneCamera2.setLookAt({1, 3.5f, 9}, {1, 3.5f, -6.8f}, {0, 1, 0});
      SetUpSmoke();
    });
  }
  void TearDown() override {
    test::CaptureConsole(ResetScene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The frame's smoke passes, the ray casting drawn onto black in an 800 x 800 target, over
  // the corner block instead of the simulated density.
  static Picture DrawOverCornerBlock(int extent, float dense) {
    SceneObjects& scene = Scene();
    test::CaptureConsole(StepSmoke);
    FillCornerBlock(scene.fluid->GetVolumeTexture(), extent, dense);
    FBOPtr frame;
    test::CaptureConsole([&] {
      frame = std::make_shared<FBO>(kFrameSize, kFrameSize, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
    });
    glBindFramebuffer(GL_FRAMEBUFFER, frame->framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.fluidRayPass.addTarget(frame);
    DrawSmokeOntoFrame();
    Picture picture;
    picture.rgba.resize(static_cast<size_t>(kFrameSize) * kFrameSize * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFrameSize, kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return picture;
  }
};

// The block sits at the volume's origin: the box's far, low, left corner, which the camera
// sees through the lower left of the front face. Every ray through the upper right, its
// silhouette included, leaves the box far from the block; a ray that took a blend of its exit
// point and the empty background around the box as its exit would run toward the origin.
TEST_F(SmokeRayCastingTest, RaysAtTheSilhouetteEndWhereTheyLeaveTheBox) {
  const Picture picture = DrawOverCornerBlock(10, 200);
  int lit = 0;
  for (int y = 0; y < kFrameSize / 2; ++y)
    for (int x = 0; x < kFrameSize / 2; ++x) lit += picture.Dark(x, y) ? 0 : 1;
  EXPECT_GT(lit, 1000) << "the block does not show through the lower left";
  int stray = 0;
  for (int y = kFrameSize / 2; y < kFrameSize; ++y)
    for (int x = kFrameSize / 2; x < kFrameSize; ++x) stray += picture.Dark(x, y) ? 0 : 1;
  EXPECT_EQ(stray, 0) << "pixels of the upper right see smoke that is not on their ray";
}

// The scene's wrapper only names the fluid's texture; the fluid never releases it, so after a
// reset of the scene the texture is still there.
TEST_F(SmokeRayCastingTest, ASceneResetLeavesTheFluidsVolumeTexture) {
  const GLuint volume = Scene().fluid->GetVolumeTexture();
  ASSERT_EQ(Scene().volumeTexture->GetTexName(), volume);
  test::CaptureConsole(ResetScene);
  EXPECT_EQ(glIsTexture(volume), GL_TRUE);
}

}  // namespace
}  // namespace lumivane
