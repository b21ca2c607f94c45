#pragma once

struct GLFWwindow;

namespace lumivane {

// Which keys are held. The demo asks the window; tools and tests can hold keys of their own.
class KeyboardState {
 public:
  virtual ~KeyboardState() = default;
  // A GLFW key code.
  virtual bool IsHeld(int key) const = 0;
};

// Where the handlers read the keys from; null (the default) means the current window.
void SetKeyboardState(const KeyboardState* keyboard);

// The window's key callback: asks for the effect action of every digit key that is held,
// whatever key the event was about (the main loop applies them); automatic repeats ask nothing.
void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
// Free look while the left button is held (1) at window position (x, y).
void HandleMouseLook(int x, int y, int leftButton);
// Q/E/W/S/D/A movement of the free-look eye and the light keys '+' and '-', for this frame.
void HandleMovementKeys();

}  // namespace lumivane
