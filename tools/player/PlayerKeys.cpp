#include "player/PlayerKeys.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <map>
#include <utility>

#include "app/startup/Demo.h"

namespace lumivane {

namespace {

std::vector<PlayerAction> pending;

const std::map<int, PlayerAction>& ActionsByKey() {
  static const std::map<int, PlayerAction> actions = {
      {GLFW_KEY_SPACE, PlayerAction::kPauseOrResume}, {GLFW_KEY_LEFT, PlayerAction::kSeekBack},
      {GLFW_KEY_RIGHT, PlayerAction::kSeekForward},   {GLFW_KEY_LEFT_BRACKET, PlayerAction::kLoopStart},
      {GLFW_KEY_RIGHT_BRACKET, PlayerAction::kLoopEnd}, {GLFW_KEY_BACKSPACE, PlayerAction::kClearLoop},
      {GLFW_KEY_HOME, PlayerAction::kGoToStart},      {GLFW_KEY_1, PlayerAction::kDemoKey},
      {GLFW_KEY_2, PlayerAction::kDemoKey},           {GLFW_KEY_3, PlayerAction::kDemoKey},
      {GLFW_KEY_4, PlayerAction::kDemoKey},           {GLFW_KEY_5, PlayerAction::kDemoKey},
      {GLFW_KEY_TAB, PlayerAction::kToggleOverlay},   {GLFW_KEY_P, PlayerAction::kSavePictures}};
  return actions;
}

}  // namespace

// Automatic repeats ask for nothing: a held arrow would queue seeks faster than they finish.
void OnPlayerWindowKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
  const auto found = ActionsByKey().find(key);
  if (found != ActionsByKey().end() && action == GLFW_PRESS) pending.push_back(found->second);
  OnDemoWindowKey(window, key, scancode, action, mods);
}

std::vector<PlayerAction> TakePlayerActions() { return std::exchange(pending, {}); }

bool SeekAsked() {
  return std::any_of(pending.begin(), pending.end(), [](PlayerAction action) {
    return action == PlayerAction::kSeekBack || action == PlayerAction::kSeekForward ||
           action == PlayerAction::kGoToStart;
  });
}

}  // namespace lumivane
