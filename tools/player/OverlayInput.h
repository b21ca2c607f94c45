#pragma once

struct GLFWwindow;

namespace lumivane {

// What the overlay needs of the window for a frame: its size, the time step, and the pointer and
// buttons as the window's own events left them. GLFW's platform layer for the interface asks the
// X server for the window's size twice and for the pointer once a frame, a third of the overlay's
// cost, and events sent to the window (as its tests send them) do not move the server's pointer.
class OverlayInput {
 public:
  OverlayInput(GLFWwindow* window, int windowSize);
  ~OverlayInput();
  OverlayInput(const OverlayInput&) = delete;
  OverlayInput& operator=(const OverlayInput&) = delete;

  // Hands the interface this frame's input; before its NewFrame.
  void BeginFrame();

 private:
  GLFWwindow* window_;
  float windowSize_;
  double lastFrameTime_ = 0;
};

}  // namespace lumivane
