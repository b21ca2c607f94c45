/*
 * Draws the player's ImGui overlay over the demo's frame in the window and hands back, as
 * OverlayRequests, what was asked for in it. OverNewFrame draws over what the back buffer already
 * holds, while OverKeptFrame first copies back the frame that KeepFrame stored; both then go
 * through Draw. The effect switches change nothing themselves: they pass an action to AskFor and
 * report that one was asked. KeepFrame has to run before OverKeptFrame or SavePictures, since both
 * read the kept framebuffer.
 */
#include "player/PlayerOverlay.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/state/EffectActions.h"
#include "app/profiling/PassProfiler.h"
#include "core/Console.h"
#include "player/FramePictures.h"
#include "player/OverlayInput.h"

namespace lumivane {

namespace {

constexpr int kWindowSize = 800;

// ImGui applies these settings to the next Begin only, so the call goes right before it. The three
// windows share the width with 8 pixels between them: controls from x 8 to 278, target panel from
// 286 to 534, target list from 542 to 792.
void PlaceNextWindow(float x, float y, float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.75f);
}

constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

// A control asks, as the digit keys do; the main loop applies it.
bool Asked(EffectAction action) {
  AskFor(action);
  return true;
}

// The post effect chain as the digit keys and the timeline set it.
bool DrawPostEffectSwitch() {
  // The buttons show the mode in force, not the last click: a new choice lights up once the mode
  // itself has changed.
  const int mode = PostEffects().postEffectMode;
  bool changed = false;
  ImGui::Text("post effect");
  if (ImGui::RadioButton("none", mode == kNoPostEffect)) changed = Asked(EffectAction::kNoEffect);
  ImGui::SameLine();
  if (ImGui::RadioButton("motion blur", mode == kMotionBlurEffect)) changed = Asked(EffectAction::kMotionBlur);
  ImGui::SameLine();
  if (ImGui::RadioButton("dof", mode == kDepthOfFieldEffect)) changed = Asked(EffectAction::kDepthOfField);
  return changed;
}

// The checkboxes flip only these local copies, which are dropped on return; the next frame reads
// the real state again. Ticking and unticking ask for the same action.
bool DrawSimulationSwitches() {
  bool particles = ParticleEffectExists();
  bool smoke = PostEffects().fluidRunning;
  bool changed = false;
  if (ImGui::Checkbox("particles (1)", &particles)) changed = Asked(EffectAction::kStartStopParticles);
  ImGui::SameLine();
  if (ImGui::Checkbox("smoke (5)", &smoke)) changed = Asked(EffectAction::kResetOrStartFluid);
  return changed;
}

}  // namespace

// A position is overwritten only when the later frame has one: a pending scrubTo of 12.0 becomes
// 14.5 if the later one is 14.5, and stays 12.0 if the later one is empty. The flags are joined
// with "or", so a click survives later frames that have none.
void AddLaterRequests(OverlayRequests& pending, const OverlayRequests& later) {
  TimelineRequests& timeline = pending.timeline;
  if (later.timeline.scrubTo) timeline.scrubTo = later.timeline.scrubTo;
  if (later.timeline.loopStartTo) timeline.loopStartTo = later.timeline.loopStartTo;
  if (later.timeline.loopEndTo) timeline.loopEndTo = later.timeline.loopEndTo;
  timeline.scrubEnded = timeline.scrubEnded || later.timeline.scrubEnded;
  pending.courseChanged = pending.courseChanged || later.courseChanged;
  pending.savePictures = pending.savePictures || later.savePictures;
}

// input_ is built before the body creates the ImGui context, so its constructor must not count on
// one. targets_ is listed once, here: textures made afterwards do not join the list.
PlayerOverlay::PlayerOverlay(GLFWwindow* window) : input_(window, kWindowSize), targets_(RenderTargets()) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember
  ImGui::StyleColorsDark();
  ImGui_ImplOpenGL3_Init("#version 330 core");
  glGenTextures(1, &keptColour_);
  glBindTexture(GL_TEXTURE_2D, keptColour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWindowSize, kWindowSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &keptFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, keptFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptColour_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  view_ = std::make_unique<TargetView>();
}

// The GL context must still be current here. The ImGui backend shuts down before DestroyContext
// because its data hangs on that context.
PlayerOverlay::~PlayerOverlay() {
  view_.reset();
  glDeleteFramebuffers(1, &keptFramebuffer_);
  glDeleteTextures(1, &keptColour_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

OverlayRequests PlayerOverlay::OverNewFrame(const PlayerView& view) {
  ProfiledStep step("player overlay");
  return Draw(view);
}

void PlayerOverlay::KeepFrame() {
  // Equal rectangles make this a pixel for pixel copy. Binding GL_FRAMEBUFFER at the end puts both
  // the read and the draw binding back on the window.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFramebuffer_);
  glBlitFramebuffer(0, 0, kWindowSize, kWindowSize, 0, 0, kWindowSize, kWindowSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OverlayRequests PlayerOverlay::OverKeptFrame(const PlayerView& view) {
  // After a buffer swap the back buffer's contents are undefined, so the demo's frame has to be
  // put back before every redraw.
  RestoreKeptFrame();
  return Draw(view);
}

void PlayerOverlay::RestoreKeptFrame() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, kWindowSize, kWindowSize, 0, 0, kWindowSize, kWindowSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// While hidden it still runs a whole ImGui frame, only without the overlay's windows, and returns
// requests with nothing set.
OverlayRequests PlayerOverlay::Draw(const PlayerView& view) {
  OverlayRequests requests;
  ImGui_ImplOpenGL3_NewFrame();
  input_.BeginFrame();
  ImGui::NewFrame();
  if (shown_) {
    // The picture is refreshed before CoverWindow copies it or the panel's image is rendered.
    // Covering the window ahead of RenderDrawData leaves the bar and the ImGui windows on top.
    if (chosen_) view_->Update(targets_[*chosen_], alphaAlone_);
    if (chosen_ && display_ == static_cast<int>(TargetDisplay::kWholeWindow)) view_->CoverWindow(kWindowSize, kWindowSize);
    requests.timeline = timeline_.Draw(view.time, view.loopStart, view.loopEnd);
    DrawControls(requests, view.time);
    DrawTargetList();
    // Tested anew because DrawTargetList may just have cleared chosen_, which DrawTargetPanel
    // dereferences.
    if (chosen_ && display_ == static_cast<int>(TargetDisplay::kPanel)) DrawTargetPanel();
  }
  ImGui::Render();
  // TargetView::Update leaves the viewport at the target's size, so the window's is set again.
  glViewport(0, 0, kWindowSize, kWindowSize);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  return requests;
}

void PlayerOverlay::DrawControls(OverlayRequests& requests, double time) {
  PlaceNextWindow(8, 8, 270, 600);
  ImGui::Begin("Lumivane player (Tab hides)", nullptr, kFixedWindow);
  requests.courseChanged = DrawPostEffectSwitch();
  // The call stands left of the "or" on purpose: the other way round, a click on a post effect
  // would skip it and the checkboxes would vanish for that frame.
  requests.courseChanged = DrawSimulationSwitches() || requests.courseChanged;
  requests.savePictures = ImGui::Button("save frame and target (P)");
  ImGui::Separator();
  costs_.Draw(time);
  ImGui::End();
}

void PlayerOverlay::DrawTargetList() {
  using G = TargetListGeometry;
  PlaceNextWindow(G::kLeft, G::kTop, G::kWidth, G::kHeight);
  ImGui::Begin("Render targets", nullptr, kFixedWindow);
  if (ImGui::RadioButton("panel", &display_, static_cast<int>(TargetDisplay::kPanel)))
    PrintLine("the chosen target shows in a panel");
  ImGui::SameLine();
  if (ImGui::RadioButton("whole window", &display_, static_cast<int>(TargetDisplay::kWholeWindow)))
    PrintLine("the chosen target shows over the whole window");
  ImGui::Checkbox("alpha alone", &alphaAlone_);
  std::string pass;
  for (size_t i = 0; i < targets_.size(); ++i) {
    const RenderTargetTexture& target = targets_[i];
    // A heading appears whenever the pass differs from the row before, so entries of one pass must
    // lie next to each other in targets_.
    if (target.pass != pass) {
      pass = target.pass;
      ImGui::TextDisabled("%s", pass.c_str());
    }
    // ImGui hides what follows "##" but counts it in the row's id, so equal names in two passes
    // stay separate rows: index 1 gives "  depth##1", shown as "  depth".
    const std::string label = "  " + target.name + "##" + std::to_string(i);
    if (ImGui::Selectable(label.c_str(), chosen_ == i)) {
      // A second click on the chosen row clears the choice.
      chosen_ = chosen_ == i ? std::nullopt : std::optional<size_t>(i);
      if (chosen_) PrintLine("showing the target ", target.pass, ": ", target.name, " (", target.width, " x ", target.height, ")");
    }
  }
  ImGui::End();
}

void PlayerOverlay::DrawTargetPanel() {
  const RenderTargetTexture& target = targets_[*chosen_];
  PlaceNextWindow(286, 8, 248, 272);
  ImGui::Begin("Target", nullptr, kFixedWindow);
  ImGui::Text("%s: %s", target.pass.c_str(), target.name.c_str());
  // GL's rows start at the bottom.
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(view_->Picture())), ImVec2(230, 230), ImVec2(0, 1),
               ImVec2(1, 0));
  ImGui::End();
}

// The frame comes from the kept framebuffer, not the window, so it is free of the overlay if
// KeepFrame ran before the overlay was drawn. With no target chosen, only the frame is written.
void PlayerOverlay::SavePictures(double time) {
  const std::string frame = PictureName("frame", time);
  const bool frameSaved = SaveFramebuffer(keptFramebuffer_, kWindowSize, kWindowSize, frame);
  PrintLine(frameSaved ? "saved " : "could not write ", frame);
  if (!chosen_) return;
  const std::string target = PictureName("target", time);
  PrintLine(SaveTargetTexels(targets_[*chosen_], target) ? "saved " : "could not write ", target);
}

}  // namespace lumivane
