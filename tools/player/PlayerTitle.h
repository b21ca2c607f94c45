#pragma once

#include <string>

namespace lumivane {

// What the player is doing, as its title says after T.
enum class PlayerActivity { kPlaying, kPaused, kSeeking };

// The player's window title: "Lumivane - T 12.34 s - 9.8 fps", "... - paused" or "... - seeking".
std::string PlayerTitle(double time, double framesPerSecond, PlayerActivity activity);

}  // namespace lumivane
