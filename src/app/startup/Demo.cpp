#include "app/startup/Demo.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <functional>
#include <memory>
#include <string>

#include "app/startup/ComputeDevice.h"
#include "app/frame/FrameComposition.h"
#include "app/input/Input.h"
#include "app/setup/SceneObjects.h"
#include "scene/RendererOpenGL.h"
#include "app/frame/PostEffects.h"
#include "app/setup/SceneSetup.h"
#include "app/timeline/Timeline.h"
#include "core/Console.h"
#include "core/CutilTimer.h"
#include "core/GlDiagnostics.h"
#include "core/Shader.h"

namespace lumivane {

namespace {

constexpr int kWindowSize = 800;
constexpr char kWindowTitle[] = "Lumivane - ";
constexpr char kDefaultProgramPath[] = "../shader/minimal";

}  // namespace

GLFWwindow* OpenDemoWindow() {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  return glfwCreateWindow(kWindowSize, kWindowSize, kWindowTitle, nullptr, nullptr);
}

namespace {

// GLEW resolves every core entry point here, so nothing needs fetching again afterwards.
void LoadGlEntryPoints() {
  glewExperimental = GL_TRUE;
  const GLenum result = glewInit();
  if (result != GLEW_OK)
    PrintError("Error: ", reinterpret_cast<const char*>(glewGetErrorString(result)));
}

void PrepareContext() {
  LoadGlEntryPoints();
  glGetError();  // GLEW's probing of a core context may leave an error behind
  glEnable(GL_DEPTH_TEST);
  CheckOpenGLProfile();
  // The image libraries (libjpeg-turbo, libpng, giflib, libtiff, stb_image) need no initialisation.
  ChooseComputeDevice();
  CreateFrameTimer();
}

void LoadContent(Shader& defaultProgram) {
  LoadEvents();
  PrintLine("SOUND LOADES");
  LoadScene(defaultProgram);
  PrintLine("Szene Loaded - Check for errors");
  CheckGLError();
  PrintLine("Errors checked");
  PrintLine(std::string(32, '-'));
  StartTimeline();
}

void HandleMouseAndKeys(GLFWwindow* window) {
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  const int leftButton = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS ? 1 : 0;
  HandleMouseLook(static_cast<int>(x), static_cast<int>(y), leftButton);
  HandleMovementKeys();
}

void PlayUntilQuit(GLFWwindow* window) {
  do {
    PlayFrame(window);
  } while (!QuitRequested(window));
}

// Everything between opening and closing the window. The default program lives in this scope,
// so it is released while its context still exists.
int PlayInWindow(GLFWwindow* window) {
  glfwSetKeyCallback(window, OnDemoWindowKey);
  std::unique_ptr<Shader> minimal = StartUp();
  if (!minimal) return 1;
  PlayUntilQuit(window);
  ShutDown();
  return 0;
}

}  // namespace

// An Escape press is kept as the window's close request, so a tap shorter than a frame still ends
// the loop. The window's sticky-key mode would do that too, but its kept states also reach the
// digit and movement handlers: a digit would act again on release, a movement key one step more.
void OnDemoWindowKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
  OnKey(window, key, scancode, action, mods);
}

bool QuitRequested(GLFWwindow* window) {
  return glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS || glfwWindowShouldClose(window);
}

void PlayFrame(GLFWwindow* window) {
  RunFrame();
  glfwSwapBuffers(window);
  glfwPollEvents();  // the key callback runs here
  FinishFrame(window);
}

std::unique_ptr<Shader> StartUp() {
  PrepareContext();
  auto minimal = std::make_unique<Shader>(kDefaultProgramPath);
  if (!minimal->linked()) {
    PrintError("Could not compile minimal shader program.");
    return nullptr;
  }
  minimal->bindFragmentOutput("out_color");
  LoadContent(*minimal);
  return minimal;
}

namespace {

void RunIteration(void (*frame)()) {
  TurnSphere();  // by the previous frame's delta
  frame();
  UpdateTimeline(Scene().renderer->time);
  AskForFlaggedEffects();
  ApplyAskedEffectActions();
}

}  // namespace

void RunFrame() {
  RunIteration([] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderFrame();
  });
}

void RedrawShownFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RedrawFrame();
}

void RunSimulatedFrame() { RunIteration(SimulateFrame); }

void FinishFrame(GLFWwindow* window) {
  ApplyAskedEffectActions();  // the digit keys' among the window's events
  CheckGLError();
  HandleMouseAndKeys(window);
}

void ShutDown() {
  // The particle system shares GL buffers: it goes while the context is alive.
  DestroyParticleSystem();
  Scene().defaultProgram.shader = nullptr;
}

int RunInDemoWindow(const std::function<int(GLFWwindow*)>& play) {
  glfwInit();  // a failure shows as the window that cannot be opened
  GLFWwindow* window = OpenDemoWindow();
  if (window == nullptr) {
    PrintError("Failed to initialize OpenGL window.");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  const int exitCode = play(window);
  glfwTerminate();
  return exitCode;
}

int RunDemo() { return RunInDemoWindow(PlayInWindow); }

}  // namespace lumivane
