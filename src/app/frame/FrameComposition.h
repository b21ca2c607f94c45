#pragma once

namespace lumivane {

class TimeSource;

// One frame: clock, animation, simulations, the current scene's passes and the post effect.
void RenderFrame();

// Frames drawn so far (0 while the first frame is drawn).
int FrameCounter();

// Where the frame clock reads the time; the window system's timer unless a tool sets its own.
void SetFrameTimeSource(TimeSource& source);

// Whether each frame titles the window with its frame rate, as the demo does (the default); a
// tool that titles the window itself turns it off.
void ShowFrameRateInTitle(bool shown);

}  // namespace lumivane
