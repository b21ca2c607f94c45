// The demo in its window on the wall clock, with keys to pause, seek and loop it, and the shader
// files under ../shader/ rebuilt while it plays whenever one is saved.
//
//   lumivane-player [--from SECONDS]
//
// Space pauses and resumes, Left and Right seek 5 s, [ and ] mark a loop's start and end,
// Backspace clears the loop, Home goes back to 0, Tab shows and hides the overlay, P saves the
// frame and the chosen target; the demo's own keys work as in the demo.
// Run it from build/ like the demo (the content paths are "../shader/" and so on).

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/PostEffects.h"
#include "app/startup/Demo.h"
#include "arguments/SecondsArgument.h"
#include "core/Shader.h"
#include "player/DemoPlayer.h"
#include "player/LiveShaderEdits.h"
#include "player/PlayerKeys.h"

namespace lumivane {
namespace {

// How often a paused player looks at its keys and the shader files.
constexpr double kPausedPollSeconds = 0.05;

struct Options {
  double from = 0.0;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "lumivane-player: " << problem << "\n"
            << "usage: lumivane-player [--from SECONDS]\n";
  std::exit(2);
}

double ParseSeconds(const std::string& text) {
  if (const std::optional<double> seconds = ParseSecondsArgument(text)) return *seconds;
  Usage("bad start time \"" + text + "\" (" + SecondsArgumentRule() + ")");
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option != "--from") Usage("unknown option " + option);
    if (i + 1 >= argc) Usage(option + " needs a value");
    options.from = ParseSeconds(argv[++i]);
  }
  return options;
}

void ActOnKeys(DemoPlayer& player) {
  for (PlayerAction action : TakePlayerActions()) player.Act(action);
}

int Play(GLFWwindow* window, const Options& options) {
  glfwSetKeyCallback(window, OnPlayerWindowKey);
  DemoPlayer player(window);
  std::unique_ptr<Shader> minimal = StartUp();
  if (!minimal) return 1;
  LiveShaderEdits shaderEdits;
  player.Start(options.from);
  while (!QuitRequested(window)) {
    if (player.Paused()) {
      glfwWaitEventsTimeout(kPausedPollSeconds);
      ApplyAskedEffectActions();  // the digit keys act while paused too
      player.RefreshHeldFrame();
    } else {
      player.PlayFrame();
      player.AfterFrame();
    }
    ActOnKeys(player);
    player.ActOnOverlay();
    player.RunAskedSeek();
    if (shaderEdits.RebuildSaved() > 0 && player.Paused()) player.RedrawHeldFrame();
    player.ShowTitle();
  }
  player.PrintProfile();
  ShutDown();
  return 0;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  const lumivane::Options options = lumivane::ParseOptions(argc, argv);
  return lumivane::RunInDemoWindow([&](GLFWwindow* window) { return lumivane::Play(window, options); });
}
