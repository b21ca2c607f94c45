#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/CapturedPicture.h"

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
// The pointer moving to (x, y) of the window, or the left button going down or up there.
struct MouseEvent {
  enum Kind { kMove, kPress, kRelease } kind;
  int x, y;
};
// Sent to the window itself, as keys are: the server's pointer stays where it is.
bool SendMouseEvents(const std::string& window, const std::vector<MouseEvent>& events);
// Sends a key press alone.
bool PressKey(const std::string& window, const std::string& key);
// Asks the window to close, as a window manager's close button does.
bool RequestClose(const std::string& window);
// The window's own pixels, whatever covers it (other tests' windows share the display): while
// this lives the server keeps the window's contents off screen (the Composite extension), from
// the window's next frame on.
class WindowContents {
 public:
  explicit WindowContents(const std::string& window);
  ~WindowContents();
  WindowContents(const WindowContents&) = delete;
  WindowContents& operator=(const WindowContents&) = delete;

  // 8-bit RGB, top row first; empty when it cannot be read.
  CapturedPicture Grab() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  unsigned long window_;
};

}  // namespace lumivane::test
