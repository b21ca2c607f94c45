/*
 * Carries pointer, button and wheel input from GLFW's callbacks to ImGui. The callbacks gather
 * into one file-wide `events` while GLFW processes the window's events, and BeginFrame copies that
 * into ImGui's IO and clears what belongs to a single frame. As the state is shared and the
 * constructor resets it, only one OverlayInput can be in use at a time.
 */
#include "player/OverlayInput.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>

namespace lumivane {

namespace {

constexpr int kButtons = IM_ARRAYSIZE(ImGuiIO::MouseDown);

// One window has the overlay; its events land here between frames.
struct PointerEvents {
  // ImGui's mark for no pointer position, which holds until the first move.
  ImVec2 position{-FLT_MAX, -FLT_MAX};
  bool held[kButtons] = {};
  // A press and release within one frame still counts as held for that frame, so a quick click
  // is not lost.
  bool pressedSinceFrame[kButtons] = {};
  float wheel = 0, wheelSideways = 0;
};
PointerEvents events;

void OnCursorMoved(GLFWwindow*, double x, double y) {
  events.position = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

void OnMouseButton(GLFWwindow*, int button, int action, int) {
  if (button < 0 || button >= kButtons) return;
  // A release clears only this flag; pressedSinceFrame stays set until BeginFrame has shown the
  // press.
  events.held[button] = action == GLFW_PRESS;
  if (action == GLFW_PRESS) events.pressedSinceFrame[button] = true;
}

void OnScroll(GLFWwindow*, double sideways, double upwards) {
  // Summed, as several scroll events can arrive between two frames.
  events.wheelSideways += static_cast<float>(sideways);
  events.wheel += static_cast<float>(upwards);
}

}  // namespace

OverlayInput::OverlayInput(GLFWwindow* window, int windowSize)
    : window_(window), windowSize_(static_cast<float>(windowSize)) {
  events = PointerEvents{};
  glfwSetCursorPosCallback(window_, OnCursorMoved);
  glfwSetMouseButtonCallback(window_, OnMouseButton);
  glfwSetScrollCallback(window_, OnScroll);
}

OverlayInput::~OverlayInput() {
  glfwSetCursorPosCallback(window_, nullptr);
  glfwSetMouseButtonCallback(window_, nullptr);
  glfwSetScrollCallback(window_, nullptr);
}

void OverlayInput::BeginFrame() {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(windowSize_, windowSize_);  // the window cannot be resized
  io.DisplayFramebufferScale = ImVec2(1, 1);
  const double now = glfwGetTime();
  // ImGui needs a positive step, so the first frame, or one where the clock did not advance,
  // counts as 1/60 s.
  io.DeltaTime = lastFrameTime_ > 0 && now > lastFrameTime_ ? static_cast<float>(now - lastFrameTime_) : 1.0f / 60;
  lastFrameTime_ = now;
  io.MousePos = events.position;
  for (int button = 0; button < kButtons; ++button) {
    // After a quick click the button is down for this frame and up in the next.
    io.MouseDown[button] = events.held[button] || events.pressedSinceFrame[button];
    events.pressedSinceFrame[button] = false;
  }
  io.MouseWheel += events.wheel;
  io.MouseWheelH += events.wheelSideways;
  events.wheel = events.wheelSideways = 0;
}

}  // namespace lumivane
