#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/timeline/TimeSource.h"
#include "core/Shader.h"
#include "support/ConsoleCapture.h"

struct GLFWwindow;

namespace lumivane::test {

// The suites that drive the whole demo in their own process.

// The demo's scene as the start-up builds it, on the tests' shared GL context and from the
// working directory's content: the compute device, the frame timer, the default program (kept
// for the process) and LoadScene. What it printed.
ConsoleOutput BuildDemoScene();

// The demo started as the entry point starts it, in a window of its own, on a fixed clock the
// test advances, with a sound device that plays into nothing.
struct RunningDemo {
  GLFWwindow* window = nullptr;  // null when no window opened
  ManualTimeSource clock{1.0};
  std::unique_ptr<Shader> minimal;  // null when the start-up failed
};
std::unique_ptr<RunningDemo> StartDemoInWindow();

// The window's back buffer, 800 x 800 RGB, bottom row first.
std::vector<unsigned char> BackBufferPixels();
// Channels that differ between two pictures; all of the larger when their sizes differ.
std::size_t DifferingChannels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

}  // namespace lumivane::test
