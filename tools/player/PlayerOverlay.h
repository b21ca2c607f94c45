#pragma once

#include <GL/glew.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/FrameCosts.h"
#include "player/OverlayInput.h"
#include "player/RenderTargetList.h"
#include "player/TargetView.h"
#include "player/TimelineBar.h"

struct GLFWwindow;

namespace lumivane {

// Where the target list lies, so that a click can choose a row.
struct TargetListGeometry {
  static constexpr float kLeft = 542, kTop = 8, kWidth = 250, kHeight = 600;
};

// What the person at the overlay asked for in one of its frames.
struct OverlayRequests {
  TimelineRequests timeline;
  bool courseChanged = false;  // an effect switch changed the demo at the frame showing
  bool savePictures = false;
};

// Requests of a later overlay frame added to those not yet acted on: the later positions win.
void AddLaterRequests(OverlayRequests& pending, const OverlayRequests& later);

// What the overlay shows of the player besides the demo.
struct PlayerView {
  double time = 0;
  std::optional<double> loopStart, loopEnd;
};

// The player's studio, drawn over the demo's frame in the window (Dear ImGui): the timeline bar,
// the frame's cost, any render target, the effect switches and a button that saves the pictures.
// A kept demo frame lets a paused player draw the overlay anew over the same frame.
class PlayerOverlay {
 public:
  // With the scene loaded and the player's key callback set (the overlay's input comes after it).
  explicit PlayerOverlay(GLFWwindow* window);
  ~PlayerOverlay();
  PlayerOverlay(const PlayerOverlay&) = delete;
  PlayerOverlay& operator=(const PlayerOverlay&) = delete;

  // With the demo's new frame in the back buffer: draws the overlay over it.
  OverlayRequests OverNewFrame(const PlayerView& view);
  // Keeps the demo's frame in the back buffer for OverKeptFrame and SavePictures. A copy waits
  // for the frame's drawing to end, so it is taken only where it is needed.
  void KeepFrame();
  // The kept frame again with the overlay over it (paused, or while scrubbing).
  OverlayRequests OverKeptFrame(const PlayerView& view);
  void ToggleShown() { shown_ = !shown_; }
  FrameCosts& Costs() { return costs_; }
  // The kept frame and the chosen target as PNG files named by T, in the working directory.
  void SavePictures(double time);

 private:
  OverlayRequests Draw(const PlayerView& view);
  void DrawControls(OverlayRequests& requests, double time);
  void DrawTargetList();
  void DrawTargetPanel();
  void RestoreKeptFrame() const;

  OverlayInput input_;
  bool shown_ = true;
  GLuint keptFramebuffer_ = 0, keptColour_ = 0;
  FrameCosts costs_;
  TimelineBar timeline_;
  std::vector<RenderTargetTexture> targets_;
  std::optional<size_t> chosen_;
  enum class TargetDisplay : int { kPanel, kWholeWindow };
  int display_ = static_cast<int>(TargetDisplay::kPanel);
  bool alphaAlone_ = false;
  std::unique_ptr<TargetView> view_;
};

}  // namespace lumivane
