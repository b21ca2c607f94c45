#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumivane::test {

// Drives a demo process's window on the test's X display. Windows are named by their X id in
// decimal, as xdotool prints them.

// The window of process `pid` whose title starts with "Lumivane", once it is mapped.
std::optional<std::string> FindDemoWindow(pid_t pid, std::chrono::seconds timeout);
// "WIDTHxHEIGHT".
std::string WindowSize(const std::string& window);
std::string WindowTitle(const std::string& window);
// A key (an X keysym name such as "Escape" or "2") going down or up.
struct KeyEvent {
  std::string key;
  bool press;
};
// Sends the events to the window one after the other, all before returning.
bool SendKeyEvents(const std::string& window, const std::vector<KeyEvent>& events);
// Sends a key press alone.
bool PressKey(const std::string& window, const std::string& key);
// Asks the window to close, as a window manager's close button does.
bool RequestClose(const std::string& window);

}  // namespace lumivane::test
