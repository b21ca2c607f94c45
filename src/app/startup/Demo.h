#pragma once

#include <functional>
#include <memory>

struct GLFWwindow;

namespace lumivane {

class Shader;

// The whole program: start-up, the main loop and teardown. Returns the process exit code.
int RunDemo();

// The pieces of RunDemo, for tools that drive the same demo in their own loop.

// The 800 x 800 window with its 3.3 core context; null when there is none.
GLFWwindow* OpenDemoWindow();
// Everything before the first frame, with the window's context current: entry points,
// diagnostics, compute device, frame timer, the default program, the events and the scene.
// Returns the default program (keep it while the demo runs), or null after reporting that it
// does not build.
std::unique_ptr<Shader> StartUp();
// One main-loop iteration up to the buffer swap: sphere, clear, frame, timeline, the effect
// actions its flags ask for.
void RunFrame();
// The frame showing drawn again into the cleared back buffer (RedrawFrame): nothing steps.
void RedrawShownFrame();
// The same iteration with the frame's simulations only (SimulateFrame): nothing is drawn.
void RunSimulatedFrame();
// After the swap (and the window's events): the effect actions the keys asked for, the error
// check, mouse look and movement keys.
void FinishFrame(GLFWwindow* window);
// One frame in the window: RunFrame, the swap, the window's events and FinishFrame.
void PlayFrame(GLFWwindow* window);
// The demo's key callback: Escape asks the window to close, and every key goes to the demo's
// handlers. A program with keys of its own calls it for every key.
void OnDemoWindowKey(GLFWwindow* window, int key, int scancode, int action, int mods);
// Escape is held or the window was asked to close.
bool QuitRequested(GLFWwindow* window);
// Opens the demo's window, makes its context current and returns what `play` returns in it; 1
// after the demo's message when no window opens.
int RunInDemoWindow(const std::function<int(GLFWwindow*)>& play);
// Teardown while the context still exists.
void ShutDown();

}  // namespace lumivane
