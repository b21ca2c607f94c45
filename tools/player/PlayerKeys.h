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
};

// The player window's key callback: a press of one of the player's keys is kept for
// TakePlayerActions, and every key then goes on to the demo's own handlers.
void OnPlayerWindowKey(GLFWwindow* window, int key, int scancode, int action, int mods);

// The actions asked for since the last call, in the order of their presses.
std::vector<PlayerAction> TakePlayerActions();

}  // namespace lumivane
