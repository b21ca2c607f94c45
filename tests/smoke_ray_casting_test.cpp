// The smoke's set-up and its two passes with the demo's programs, on a density the test writes
// into the fluid's own volume texture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/startup/ComputeDevice.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/SetupGroups.h"
#include "app/frame/Smoke.h"
#include "fluid/CudaFluid.h"
#include "scene/RendererOpenGL.h"
#include "support/ConsoleCapture.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

constexpr int kCells = 32;
constexpr int kFrameSize = 800;

// Density `dense` in the block of cells [0, extent) on every axis, none elsewhere, and the
// rays bounded by it, as an export bounds them.
void FillCornerBlock(GLuint volume, int extent, float dense) {
  std::vector<float> cells(kCells * kCells * kCells, 0.0f);
  for (int z = 0; z < extent; ++z)
    for (int y = 0; y < extent; ++y)
      for (int x = 0; x < extent; ++x) cells[(z * kCells + y) * kCells + x] = dense;
  glBindTexture(GL_TEXTURE_3D, volume);
  glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, kCells, kCells, kCells, GL_RED, GL_FLOAT, cells.data());
  glBindTexture(GL_TEXTURE_3D, 0);
  BoundSmokeRays(cells.data(), cudaExtent{kCells, kCells, kCells});
}

struct Picture {
  std::vector<unsigned char> rgba;
  const unsigned char* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kFrameSize + x) * 4]; }
  bool Dark(int x, int y) const {
    const unsigned char* pixel = Pixel(x, y);
    return pixel[0] <= 2 && pixel[1] <= 2 && pixel[2] <= 2;
  }
  // Lit pixels and the sum of their colour channels in the rectangle [x0, x1) x [y0, y1).
  int LitIn(int x0, int y0, int x1, int y1) const {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += Dark(x, y) ? 0 : 1;
    return lit;
  }
  long LightIn(int x0, int y0, int x1, int y1) const {
    long light = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) light += Pixel(x, y)[0] + Pixel(x, y)[1] + Pixel(x, y)[2];
    return light;
  }
};

// An opaque surface facing the camera at world depth z, covering the rectangle [x0, x1) x
// [y0, y1) of the frame: only its depth matters to the smoke, so it is cleared into the bound
// framebuffer's depth.
struct Surface {
  float z;
  int x0, y0, x1, y1;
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
  static Picture DrawOverCornerBlock(int extent, float dense, const Surface* surface = nullptr,
                                     const VolumeBox* reach = nullptr) {
    SceneObjects& scene = Scene();
    test::CaptureConsole(StepSmoke);
    FillCornerBlock(scene.fluid->GetVolumeTexture(), extent, dense);
    if (reach) scene.smokeReach = *reach;
    FBOPtr frame;
    test::CaptureConsole([&] {
      frame = std::make_shared<FBO>(kFrameSize, kFrameSize, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
    });
    glBindFramebuffer(GL_FRAMEBUFFER, frame->framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (surface) DrawSurfaceDepth(*surface);
    scene.smokeCompositePass.setTarget(frame);
    DrawSmokeOntoFrame();
    Picture picture;
    picture.rgba.resize(static_cast<size_t>(kFrameSize) * kFrameSize * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFrameSize, kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return picture;
  }

  static void DrawSurfaceDepth(const Surface& surface) {
    const Camera& camera = Scene().sceneCamera2;
    const Vec4 clip = camera.projection * (camera.view * Vec4{1, 3.5f, surface.z, 1});
    glEnable(GL_SCISSOR_TEST);
    glScissor(surface.x0, surface.y0, surface.x1 - surface.x0, surface.y1 - surface.y0);
    glClearDepth(clip.z / clip.w * 0.5 + 0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glDisable(GL_SCISSOR_TEST);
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

// The block (world x -4 to about -0.9, z -11.8 to about -8.7) shows about x 270 to 360 of the
// frame's lower left. A surface in front of the block over the frame left of x = 320 hides the
// block there, to the pixel, and only there; a surface inside the block lets part of it show; a surface behind
// the box changes nothing.
TEST_F(SmokeRayCastingTest, RaysEndAtTheScenesSurface) {
  constexpr int kEdge = 320, kHalf = kFrameSize / 2;
  const Picture open = DrawOverCornerBlock(10, 200);
  ASSERT_GT(open.LitIn(0, 0, kEdge, kHalf), 500) << "the block does not show left of the edge";
  ASSERT_GT(open.LitIn(kEdge, 0, kHalf, kHalf), 500) << "the block does not show right of the edge";

  const Surface inFront{-6.0f, 0, 0, kEdge, kHalf};
  const Picture hidden = DrawOverCornerBlock(10, 200, &inFront);
  EXPECT_EQ(hidden.LitIn(0, 0, kEdge, kHalf), 0) << "smoke behind the surface adds light over it";
  // The rays are cast at half size: the pixels within one ray of the edge filter only the rays
  // on their own side of it, so they keep their light but not to the bit.
  constexpr int kBand = kEdge + 2;
  EXPECT_EQ(hidden.LightIn(kBand, 0, kFrameSize, kFrameSize), open.LightIn(kBand, 0, kFrameSize, kFrameSize))
      << "the surface changed pixels it does not cover";
  const long bandLight = open.LightIn(kEdge, 0, kBand, kHalf);
  ASSERT_GT(bandLight, 0) << "the block does not show at the edge";
  EXPECT_NEAR(hidden.LightIn(kEdge, 0, kBand, kHalf), bandLight, bandLight / 20)
      << "the pixels beside the surface lost or took light";

  const Surface inside{-10.0f, 0, 0, kEdge, kHalf};
  const long insideLight = DrawOverCornerBlock(10, 200, &inside).LightIn(0, 0, kEdge, kHalf);
  EXPECT_GT(insideLight, 0) << "the block's part before the surface does not show";
  EXPECT_LT(insideLight, open.LightIn(0, 0, kEdge, kHalf)) << "the block's part behind the surface still shows";

  const Surface behind{-14.0f, 0, 0, kEdge, kHalf};
  EXPECT_EQ(DrawOverCornerBlock(10, 200, &behind).rgba, open.rgba) << "a surface behind the box cut the rays";
}

// The rays march only through the box where the density can show, starting on their own
// samples: the block looks as it does when they march through the whole volume, and rays
// bounded away from it add nothing.
TEST_F(SmokeRayCastingTest, RaysBoundedToTheVisibleSmokeLookAsThroughTheWholeVolume) {
  const VolumeBox everywhere{Vec3(0, 0, 0), Vec3(1, 1, 1)};
  const Picture whole = DrawOverCornerBlock(10, 200, nullptr, &everywhere);
  const Picture bounded = DrawOverCornerBlock(10, 200);
  ASSERT_GT(whole.LitIn(0, 0, kFrameSize, kFrameSize), 1000) << "the block does not show";
  int differing = 0, worst = 0;
  for (std::size_t i = 0; i < whole.rgba.size(); ++i) {
    const int difference = std::abs(whole.rgba[i] - bounded.rgba[i]);
    differing += difference > 0 ? 1 : 0;
    worst = std::max(worst, difference);
  }
  EXPECT_LE(worst, 1) << differing << " channels differ";

  const VolumeBox farCorner{Vec3(0.6f, 0.6f, 0.6f), Vec3(1, 1, 1)};
  EXPECT_EQ(DrawOverCornerBlock(10, 200, nullptr, &farCorner).LitIn(0, 0, kFrameSize, kFrameSize), 0)
      << "rays bounded away from the block still see it";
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
