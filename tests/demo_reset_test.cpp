// The scene objects replaced by new ones in one process (tools and tests build the scene more
// than once): what the frame made of the old ones goes with them, and full frames of both
// scenes, the particles and the shadow map among them, draw from the new ones.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/frame/ParticleEffect.h"
#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/startup/Demo.h"
#include "app/timeline/TimeSource.h"
#include "app/frame/FrameComposition.h"
#include "core/Shader.h"
#include "scene/RendererOpenGL.h"
#include "support/ConsoleCapture.h"
#include "support/DemoHarness.h"

namespace lumivane {
namespace {

constexpr double kDelta = 0.25;

TEST(DemoResetTest, FullFramesAfterAResetDrawFromTheNewScene) {
  const std::unique_ptr<test::RunningDemo> demo = test::StartDemoInWindow();
  ASSERT_NE(demo->window, nullptr);
  ASSERT_NE(demo->minimal, nullptr);
  ManualTimeSource& clock = demo->clock;
  std::unique_ptr<Shader>& minimal = demo->minimal;
  test::CaptureConsole([&] { FastForwardOn(clock, 92, kDelta); });
  ASSERT_TRUE(ParticleEffectExists());
  ASSERT_NE(Scene().shadowAreas, nullptr);

  test::CaptureConsole([&] {
    ShutDown();
    ResetScene();
  });
  EXPECT_FALSE(ParticleEffectExists()) << "the effect went with the scene";
  EXPECT_EQ(Scene().shadowAreas, nullptr);

  test::CaptureConsole([&] { minimal = StartUp(); });
  ASSERT_NE(minimal, nullptr);
  // Scene 2 with the figures, then the particles again, then the smoke: every frame drawn.
  for (double until : {95.0, 100.0, 127.0}) {
    test::CaptureConsole([&] {
      while (Scene().renderer->time < until) {
        clock.Advance(kDelta);
        RunFrame();
      }
    });
  }
  EXPECT_NE(Scene().shadowAreas, nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ShutDown();
  minimal.reset();
  glfwDestroyWindow(demo->window);
}

}  // namespace
}  // namespace lumivane
