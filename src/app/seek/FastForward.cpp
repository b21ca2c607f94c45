#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/frame/FrameComposition.h"
#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/startup/Demo.h"
#include "app/timeline/FrameClock.h"
#include "app/timeline/SoundStartSchedule.h"
#include "app/timeline/TimeSource.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {
namespace {

// Where a fixed clock starts: the frame clock reads a timestamp of 0 as "no frame yet".
constexpr double kFixedClockStart = 1.0;
// T sums float deltas, so a frame meant for a time may land a little short of it.
constexpr double kTimeTolerance = 1e-6;

// The sounds the timeline fires while it is held go nowhere; SoundsPlayingNow tells afterwards
// which of them still play.
class HeldSounds : public SoundStartSchedule {
 public:
  HeldSounds() : previous_(CurrentSoundStartSchedule()) { SetSoundStartSchedule(this); }
  ~HeldSounds() override { SetSoundStartSchedule(previous_); }
  HeldSounds(const HeldSounds&) = delete;
  HeldSounds& operator=(const HeldSounds&) = delete;
  void Add(SoundEvent&) override {}

 private:
  SoundStartSchedule* previous_;
};

double CurrentTime() { return Scene().renderer->time; }

// The demo's first frame renders scene 1's cube map once for all; the last few build what a
// drawing keeps from the frames before it.
bool IsDrawn(double seconds, double delta) {
  return FrameCounter() == 0 || CurrentTime() + (kFramesDrawnBeforeTarget + 1) * delta >= seconds - kTimeTolerance;
}

}  // namespace

void FastForwardOn(ManualTimeSource& clock, double seconds, double delta, const BetweenFastFrames& betweenFrames) {
  DemoFrameClock().ContinueOn(clock);
  HeldSounds held;
  GLFWwindow* window = glfwGetCurrentContext();
  for (;;) {
    if (FrameCounter() > 0) {
      if (CurrentTime() >= seconds - kTimeTolerance) break;
      clock.Advance(delta);
    }
    if (IsDrawn(seconds, delta))
      RunFrame();
    else
      RunSimulatedFrame();
    if (betweenFrames) betweenFrames(CurrentTime());
    if (window) FinishFrame(window);
  }
}

void FastForwardTo(double seconds, double delta, const BetweenFastFrames& betweenFrames) {
  FrameClock& frameClock = DemoFrameClock();
  TimeSource& playing = frameClock.Source();
  ManualTimeSource fixed(kFixedClockStart + CurrentTime());
  FastForwardOn(fixed, seconds, delta, betweenFrames);
  frameClock.ContinueOn(playing);
}

}  // namespace lumivane
