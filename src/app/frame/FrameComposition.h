#pragma once

namespace lumivane {

class FrameClock;
class TimeSource;

// The frame timer of the compute runtime's timer utility, which every frame starts.
void CreateFrameTimer();
// One frame: clock, animation, simulations, the current scene's passes and the post effect.
void RenderFrame();
// The frame showing drawn again as it was drawn (after a program was rebuilt): nothing steps, the
// clock stands, and motion blur compares it with the frame before it; the state after it is the
// state after the frame. Nothing happens before the first frame.
void RedrawFrame();
// One frame of the simulations alone, to reach a later moment quickly: the clock, the particle
// and smoke steps, the video's time and the frame counter move as RenderFrame moves them, and
// nothing is drawn. What a drawing derives from its moment alone (the figures, the sorts, the
// cameras, the smoke's volume) is left to the frames that are drawn.
void SimulateFrame();

// Frames drawn so far (0 while the first frame is drawn).
int FrameCounter();

// The clock the frames read, for tools that move the demo to another moment.
FrameClock& DemoFrameClock();

// Where the frame clock reads the time; the window system's timer unless a tool sets its own.
void SetFrameTimeSource(TimeSource& source);

// Whether each frame titles the window with its frame rate, as the demo does (the default); a
// tool that titles the window itself turns it off.
void ShowFrameRateInTitle(bool shown);

}  // namespace lumivane
