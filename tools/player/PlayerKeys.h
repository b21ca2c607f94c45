#pragma once

#include <vector>

struct GLFWwindow;

namespace lumivane {

// What the player's own keys ask for.
enum class PlayerAction {
  kPauseOrResume,  // Space
  kSeekBack,       // Left
  kSeekForward,    // Right
  kLoopStart,      // [
  kLoopEnd,        // ]
  kClearLoop,      // Backspace
  kGoToStart,      // Home
  kDemoKey,        // 1 to 5: the demo's own keys changed its course at the frame showing
  kToggleOverlay,  // Tab
  kSavePictures,   // P
};

// The player window's key callback: a press of one of the player's keys is kept for
// TakePlayerActions, and every key then goes on to the demo's own handlers.
void OnPlayerWindowKey(GLFWwindow* window, int key, int scancode, int action, int mods);

// The actions asked for since the last call, in the order of their presses.
std::vector<PlayerAction> TakePlayerActions();
// One of the actions not yet taken moves T (a seek that runs can give way to it).
bool SeekAsked();

}  // namespace lumivane
