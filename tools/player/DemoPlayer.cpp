#include "player/DemoPlayer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/frame/FrameComposition.h"
#include "app/profiling/FrameProfile.h"
#include "app/startup/Demo.h"
#include "app/timeline/Timeline.h"
#include "core/Console.h"
#include "sound/SoundManager.h"

namespace lumivane {

namespace {

constexpr double kSeekStep = 5.0;
// Half a seek's step: a scrub's cursor nearer than this to T shows the frame there already.
constexpr double kScrubStill = 0.05;

std::string At(double time) {
  std::ostringstream text;
  text << "T = " << std::fixed << std::setprecision(2) << time;
  return text.str();
}

}  // namespace

DemoPlayer::DemoPlayer(GLFWwindow* window) : window_(window) {
  SetFrameTimeSource(clock_);
  ShowFrameRateInTitle(false);  // the player's title says more
}

void DemoPlayer::Start(double from) {
  overlay_ = std::make_unique<PlayerOverlay>(window_);
  PlayFrame();
  seeker_.KeepAfterFrame();
  if (from > 0.0) Seek(from, "start");
}

void DemoPlayer::Act(PlayerAction action) {
  switch (action) {
    case PlayerAction::kPauseOrResume:
      PauseOrResume();
      break;
    case PlayerAction::kSeekBack:
      AskToSeek(std::max(SeekBase() - kSeekStep, 0.0), "seek back");
      break;
    case PlayerAction::kSeekForward:
      AskToSeek(SeekBase() + kSeekStep, "seek forward");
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
      AskToSeek(0.0, "back to the start");
      break;
    case PlayerAction::kDemoKey:
      seeker_.ForgetLaterStates();
      break;
    case PlayerAction::kToggleOverlay:
      overlay_->ToggleShown();
      if (Paused()) RefreshHeldFrame();
      break;
    case PlayerAction::kSavePictures:
      SavePictures();
      break;
  }
}

void DemoPlayer::PlayFrame() {
  RunFrame();
  ShowFrame();
  glfwPollEvents();
  FinishFrame(window_);
}

// A held frame is kept: the overlay is drawn over it again until the clock goes on.
void DemoPlayer::ShowFrame() {
  if (Paused()) overlay_->KeepFrame();
  AddLaterRequests(overlayRequests_, overlay_->OverNewFrame(View()));
  glfwSwapBuffers(window_);
}

// The frame showing drawn again without the overlay, so that the file holds the demo's own.
void DemoPlayer::SavePictures() {
  RedrawShownFrame();
  overlay_->KeepFrame();
  overlay_->SavePictures(DemoTime());
}

void DemoPlayer::RefreshHeldFrame() {
  AddLaterRequests(overlayRequests_, overlay_->OverKeptFrame(View()));
  glfwSwapBuffers(window_);
}

PlayerView DemoPlayer::View() const { return {DemoTime(), loopStart_, loopEnd_}; }

// A scrub's seek draws the overlay again, which may bring the release: it is acted on next time.
void DemoPlayer::ActOnOverlay() {
  const OverlayRequests requests = std::exchange(overlayRequests_, {});
  if (requests.courseChanged) seeker_.ForgetLaterStates();
  if (requests.savePictures) SavePictures();
  if (requests.timeline.loopStartTo) MoveLoopStart(*requests.timeline.loopStartTo);
  if (requests.timeline.loopEndTo) MoveLoopEnd(*requests.timeline.loopEndTo);
  if (requests.timeline.scrubTo) Scrub(*requests.timeline.scrubTo);
  if (requests.timeline.scrubEnded) EndScrub();
}

void DemoPlayer::PrintProfile() const { PrintProfileTable(overlay_->Costs().Profile(), std::cout); }

// The demo holds while the bar is pressed: each frame shows where the cursor is, and playing
// (with the sounds at their offsets) goes on from the last one when the bar is let go.
void DemoPlayer::Scrub(double target) {
  if (!scrubbing_) {
    scrubbing_ = true;
    playAfterScrub_ = !Paused();
    if (playAfterScrub_) PauseOrResume();
  }
  // A cursor that stays asks for nothing more. The seek lands on its step nearest the target,
  // which may lie further from it than a cursor's jitter: comparing with T would seek again and
  // again to the same step.
  if (scrubbedTo_ && std::fabs(target - *scrubbedTo_) <= kScrubStill) return;
  scrubbedTo_ = target;
  Seek(target, "scrub");
}

void DemoPlayer::EndScrub() {
  scrubbing_ = false;
  scrubbedTo_.reset();
  if (playAfterScrub_) PauseOrResume();
}

// A moved loop start has no state of its own: the loop goes back to it by seeking.
void DemoPlayer::MoveLoopStart(double time) {
  if (loopStartState_) seeker_.LetGo(loopStartState_);
  loopStartState_.reset();
  loopStart_ = time;
  if (loopEnd_ && *loopEnd_ <= time) loopEnd_.reset();
}

void DemoPlayer::MoveLoopEnd(double time) {
  if (time > loopStart_.value_or(0.0)) loopEnd_ = time;
}

void DemoPlayer::AskToSeek(double target, const std::string& what) { askedSeek_ = AskedSeek{target, what}; }

double DemoPlayer::SeekBase() const { return askedSeek_ ? askedSeek_->target : DemoTime(); }

// A seek gives way to a later one asked for while it runs, or to a close: the last target wins.
void DemoPlayer::RunAskedSeek() {
  if (!askedSeek_) return;
  const AskedSeek asked = *askedSeek_;
  const bool done = MoveAndShow(asked.what, [&] {
    return seeker_.SeekTo(asked.target, [this] {
      glfwPollEvents();
      return SeekAsked() || QuitRequested(window_);
    });
  });
  if (done) askedSeek_.reset();
}

void DemoPlayer::AfterFrame() {
  meter_.CountFrame();
  overlay_->Costs().AfterFrame(DemoTime());
  seeker_.KeepAfterFrame();
  if (loopStart_ && loopEnd_ && DemoTime() >= *loopEnd_) LoopBack();
}

void DemoPlayer::ShowTitle() { ShowTitle(Paused() ? PlayerActivity::kPaused : PlayerActivity::kPlaying); }

void DemoPlayer::ShowTitle(PlayerActivity activity) {
  glfwSetWindowTitle(window_, PlayerTitle(DemoTime(), meter_.FramesPerSecond(), activity).c_str());
}

void DemoPlayer::RedrawHeldFrame() {
  RedrawShownFrame();
  ShowFrame();
}

void DemoPlayer::PauseOrResume() {
  if (Paused())
    Resume();
  else
    Pause();
}

void DemoPlayer::Pause() {
  clock_.Hold();
  HoldSounds(true);
  PrintLine("paused at ", At(DemoTime()));
  RedrawShownFrame();  // played frames are not kept
  ShowFrame();
}

void DemoPlayer::Resume() {
  clock_.Release();
  meter_.Restart();
  PrintLine("playing on from ", At(DemoTime()));
  HoldSounds(false);
}

void DemoPlayer::Seek(double target, const std::string& what) {
  MoveAndShow(what, [&] { return seeker_.SeekTo(target); });
}

// Sounds due at a seek's T while paused start on resuming: started and held at once, they would
// sound for as long as the frame takes.
void DemoPlayer::HoldSounds(bool held) {
  SoundManager* sounds = DemoSoundManager();
  if (!sounds) return;
  if (held)
    sounds->PauseSounds();
  else if (std::exchange(soundsDue_, false))
    StartSoundsPlayingNow();
  else
    sounds->ResumeSounds();
}

// A loop without a start state of its own starts at 0, where the first state was kept.
void DemoPlayer::LoopBack() {
  if (loopStartState_)
    MoveAndShow("loop back", [&] { return seeker_.ReturnTo(loopStartState_); });
  else
    Seek(*loopStart_, "loop back");
}

// The clock stands still while the demo moves, so the frame after it follows the frame at T.
bool DemoPlayer::MoveAndShow(const std::string& what, const std::function<SeekOutcome()>& move) {
  const auto begin = std::chrono::steady_clock::now();
  const bool paused = Paused();
  clock_.Hold();
  ShowTitle(PlayerActivity::kSeeking);
  const SeekOutcome outcome = move();
  if (outcome.gaveWay) {
    PrintLine("given way to a newer seek or a close: ", what, " from ", At(outcome.from), " at ", At(outcome.to));
    if (!paused) clock_.Release();
    return false;
  }
  // Nothing drawn: playing, the next frame shows T; paused, one frame on the held clock (no time
  // passes) shows a restored state, and the frame showing is drawn again where it stayed.
  if (paused && !outcome.drawn) {
    if (outcome.restartedAt)
      RunFrame();
    else
      RedrawShownFrame();
  }
  if (paused || outcome.drawn) ShowFrame();
  overlay_->Costs().AfterSeek();
  if (paused) {
    soundsDue_ = true;
  } else {
    clock_.Release();
    StartSoundsPlayingNow();
  }
  meter_.Restart();
  PrintMove(what, outcome, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  return true;
}

void DemoPlayer::PrintMove(const std::string& what, const SeekOutcome& outcome, double seconds) {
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
