#pragma once

#include <string>

namespace lumivane {

// The player's window title: "Lumivane - T 12.34 s - 9.8 fps", or "... - paused" while paused.
std::string PlayerTitle(double time, double framesPerSecond, bool paused);

}  // namespace lumivane
