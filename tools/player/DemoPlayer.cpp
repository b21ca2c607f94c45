#include "player/DemoPlayer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <sstream>

#include "app/frame/FrameComposition.h"
#include "app/startup/Demo.h"
#include "app/timeline/Timeline.h"
#include "core/Console.h"
#include "sound/SoundManager.h"

namespace lumivane {

namespace {

constexpr double kSeekStep = 5.0;

std::string At(double time) {
  std::ostringstream text;
  text << "T = " << std::fixed << std::setprecision(2) << time;
  return text.str();
}

void HoldSounds(bool held) {
  SoundManager* sounds = DemoSoundManager();
  if (!sounds) return;
  if (held)
    sounds->PauseSounds();
  else
    sounds->ResumeSounds();
}

}  // namespace

DemoPlayer::DemoPlayer(GLFWwindow* window) : window_(window) {
  SetFrameTimeSource(clock_);
  ShowFrameRateInTitle(false);  // the player's title says more
}

void DemoPlayer::Start(double from) {
  PlayFrame(window_);
  seeker_.KeepAfterFrame();
  if (from > 0.0) Seek(from, "start");
}

void DemoPlayer::Act(PlayerAction action) {
  switch (action) {
    case PlayerAction::kPauseOrResume:
      PauseOrResume();
      break;
    case PlayerAction::kSeekBack:
      Seek(std::max(DemoTime() - kSeekStep, 0.0), "seek back");
      break;
    case PlayerAction::kSeekForward:
      Seek(DemoTime() + kSeekStep, "seek forward");
      break;
    case PlayerAction::kLoopStart:
      MarkLoopStart();
      break;
    case PlayerAction::kLoopEnd:
      MarkLoopEnd();
      break;
    case PlayerAction::kClearLoop:
      ClearLoop();
      break;
    case PlayerAction::kGoToStart:
      Seek(0.0, "back to the start");
      break;
  }
}

void DemoPlayer::AfterFrame() {
  meter_.CountFrame();
  seeker_.KeepAfterFrame();
  if (loopStart_ && loopEnd_ && DemoTime() >= *loopEnd_) LoopBack();
}

void DemoPlayer::ShowTitle() { ShowTitle(Paused() ? PlayerActivity::kPaused : PlayerActivity::kPlaying); }

void DemoPlayer::ShowTitle(PlayerActivity activity) {
  glfwSetWindowTitle(window_, PlayerTitle(DemoTime(), meter_.FramesPerSecond(), activity).c_str());
}

void DemoPlayer::RedrawHeldFrame() {
  RedrawShownFrame();
  glfwSwapBuffers(window_);
}

void DemoPlayer::PauseOrResume() {
  if (Paused()) {
    clock_.Release();
    meter_.Restart();
    PrintLine("playing on from ", At(DemoTime()));
  } else {
    clock_.Hold();
    PrintLine("paused at ", At(DemoTime()));
  }
  HoldSounds(Paused());
}

void DemoPlayer::Seek(double target, const std::string& what) {
  MoveAndShow(what, [&] { return seeker_.SeekTo(target); });
}

// A loop without a start state of its own starts at 0, where the first state was kept.
void DemoPlayer::LoopBack() {
  if (loopStartState_)
    MoveAndShow("loop back", [&] { return seeker_.ReturnTo(loopStartState_); });
  else
    Seek(*loopStart_, "loop back");
}

// The clock stands still while the demo moves, so the frame after it follows the frame at T.
void DemoPlayer::MoveAndShow(const std::string& what, const std::function<SeekOutcome()>& move) {
  const auto begin = std::chrono::steady_clock::now();
  const bool paused = Paused();
  clock_.Hold();
  ShowTitle(PlayerActivity::kSeeking);
  const SeekOutcome outcome = move();
  // Nothing drawn: playing, the next frame shows T; paused, one frame on the held clock (no time
  // passes) shows a restored state, and the frame showing is drawn again where it stayed.
  if (paused && !outcome.drawn) {
    if (outcome.restartedAt)
      RunFrame();
    else
      RedrawShownFrame();
  }
  if (paused || outcome.drawn) glfwSwapBuffers(window_);
  if (paused) {
    HoldSounds(true);
  } else {
    clock_.Release();
  }
  meter_.Restart();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::ostringstream line;
  line << what << " from " << At(outcome.from) << " to " << At(outcome.to) << ", ";
  if (outcome.restartedAt)
    line << "restarted from the state kept at " << At(*outcome.restartedAt);
  else
    line << "played on";
  line << ": shown after " << std::fixed << std::setprecision(2) << seconds << " s";
  PrintLine(line.str());
}

void DemoPlayer::MarkLoopStart() {
  if (loopStartState_) seeker_.LetGo(loopStartState_);
  loopStartState_ = seeker_.KeepForGood();
  loopStart_ = DemoTime();
  if (loopEnd_ && *loopEnd_ <= *loopStart_) loopEnd_.reset();
  PrintLine("loop start at ", At(*loopStart_));
}

void DemoPlayer::MarkLoopEnd() {
  const double start = loopStart_.value_or(0.0);
  if (DemoTime() <= start) {
    PrintLine("loop end at ", At(DemoTime()), " ignored: it must come after the start at ", At(start));
    return;
  }
  loopStart_ = start;
  loopEnd_ = DemoTime();
  PrintLine("loop from ", At(*loopStart_), " to ", At(*loopEnd_));
}

void DemoPlayer::ClearLoop() {
  if (loopStartState_) seeker_.LetGo(loopStartState_);
  loopStartState_.reset();
  loopStart_.reset();
  loopEnd_.reset();
  PrintLine("loop cleared");
}

}  // namespace lumivane
