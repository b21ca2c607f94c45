#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "player/DemoSeeker.h"
#include "player/FrameRateMeter.h"
#include "player/HoldableTimeSource.h"
#include "player/PlayerOverlay.h"
#include "player/PlayerKeys.h"
#include "player/PlayerTitle.h"

struct GLFWwindow;

namespace lumivane {

// The demo in its window on the wall clock, under the player's keys: pause, seeks of 5 s, a loop
// between two marks, back to the start. Every action prints a console line.
class DemoPlayer {
 public:
  // Before the start-up: the frames read the player's clock from the first one on.
  explicit DemoPlayer(GLFWwindow* window);

  // After the start-up: draws the first frame and keeps its state, then seeks to `from`.
  void Start(double from);
  // One frame on the clock, the overlay over it, and the window's events.
  void PlayFrame();
  // While paused: the overlay drawn anew over the frame showing.
  void RefreshHeldFrame();
  // What the overlay was asked for in its last frame: scrubs, loop ends, switches, pictures.
  void ActOnOverlay();
  // At the end: the passes' costs per stretch, as the overlay showed them.
  void PrintProfile() const;
  bool Paused() const { return clock_.Held(); }
  void Act(PlayerAction action);
  // The seek the keys asked for last, if any (earlier ones gave way to it).
  void RunAskedSeek();
  // After each drawn frame: keeps states as it plays and loops back at the loop's end.
  void AfterFrame();
  // T, and the frame rate or that it is paused.
  void ShowTitle();
  // While paused (after a shader edit): the frame showing drawn again as it was drawn; nothing
  // steps, so playing on later goes on from the same state.
  void RedrawHeldFrame();

 private:
  void ShowTitle(PlayerActivity activity);
  // The back buffer's new demo frame, with the overlay over it, swapped to the window.
  void ShowFrame();
  PlayerView View() const;
  void Scrub(double target);
  void EndScrub();
  void MoveLoopStart(double time);
  void MoveLoopEnd(double time);
  void SavePictures();
  void PauseOrResume();
  void Pause();
  void Resume();
  void Seek(double target, const std::string& what);
  void AskToSeek(double target, const std::string& what);
  // Where a seek asked for now counts from: the target asked for before, or T.
  double SeekBase() const;
  void HoldSounds(bool held);
  void LoopBack();
  // The clock held while `move` takes the demo elsewhere, the frame there shown, and the line;
  // false when the move gave way before its target.
  bool MoveAndShow(const std::string& what, const std::function<SeekOutcome()>& move);
  static void PrintMove(const std::string& what, const SeekOutcome& outcome, double seconds);
  void MarkLoopStart();
  void MarkLoopEnd();
  void ClearLoop();

  GLFWwindow* window_;
  HoldableTimeSource clock_;
  FrameRateMeter meter_;
  DemoSeeker seeker_;
  std::optional<double> loopStart_, loopEnd_;
  KeptDemoStates::StatePtr loopStartState_;
  bool soundsDue_ = false;  // a seek while paused left the sounds at T to start on resuming
  struct AskedSeek {
    double target;
    std::string what;
  };
  std::optional<AskedSeek> askedSeek_;
  std::unique_ptr<PlayerOverlay> overlay_;
  OverlayRequests overlayRequests_;
  bool scrubbing_ = false, playAfterScrub_ = false;
  std::optional<double> scrubbedTo_;  // the cursor's T the scrub last sought
};

}  // namespace lumivane
