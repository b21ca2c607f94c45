#include "support/DemoHarness.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/frame/FrameComposition.h"
#include "app/setup/SceneSetup.h"
#include "app/startup/ComputeDevice.h"
#include "app/startup/Demo.h"
#include "support/GlTestContext.h"
#include "support/OpenAlTestOutput.h"

namespace lumivane::test {

ConsoleOutput BuildDemoScene() {
  RequireGlContext();
  return CaptureConsole([] {
    ChooseComputeDevice();
    CreateFrameTimer();
    static Shader minimal("../shader/minimal");
    minimal.bindFragmentOutput("out_color");
    LoadScene(minimal);
  });
}

std::unique_ptr<RunningDemo> StartDemoInWindow() {
  auto demo = std::make_unique<RunningDemo>();
  ConfigureOpenAl("drivers=null\n");
  glfwInit();
  demo->window = OpenDemoWindow();
  if (!demo->window) return demo;
  glfwMakeContextCurrent(demo->window);
  SetFrameTimeSource(demo->clock);
  CaptureConsole([&] { demo->minimal = StartUp(); });
  return demo;
}

std::vector<unsigned char> BackBufferPixels() {
  std::vector<unsigned char> pixels(800 * 800 * 3);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 800, 800, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::size_t DifferingChannels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  return differing;
}

}  // namespace lumivane::test
