/*
 * Draws the demo's timeline along the bottom of the window and turns mouse drags on it into
 * requested times. TimelineGeometry maps seconds to x and back, so drawing and hit tests agree.
 * TimelineBar::Draw paints stretches, ticks, loop and cursor in that order, then follows the
 * mouse. Which part is held is remembered between frames in held_; the loop and the current time
 * belong to the caller, who gets only requests.
 */
#include "player/TimelineBar.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/timeline/EventManagerEvent.h"
#include "app/timeline/EventTimeline.h"
#include "app/timeline/SoundEvent.h"
#include "app/timeline/Timeline.h"

namespace lumivane {

namespace {

using G = TimelineGeometry;

// The stretches as the demo plays them; the overlap of depth of field with both scenes shows as
// its own stretch.
struct Stretch {
  double start, end;
  const char* name;
  ImU32 colour;
};

// The stretches join without gaps and end at 140, the same value as TimelineGeometry::kLength; a
// change to one calls for the other.
const std::vector<Stretch>& Stretches() {
  static const std::vector<Stretch> stretches = {
      {0, 25, "scene 1", IM_COL32(70, 90, 150, 255)},
      {25, 40, "depth of field", IM_COL32(120, 80, 150, 255)},
      {40, 45, "scene 2", IM_COL32(60, 130, 110, 255)},
      {45, 70, "figures", IM_COL32(150, 120, 60, 255)},
      {70, 80, "motion blur", IM_COL32(160, 70, 70, 255)},
      {80, 89, "no effect", IM_COL32(90, 90, 90, 255)},
      {89, 125, "particles", IM_COL32(60, 140, 60, 255)},
      {125, 140, "smoke", IM_COL32(180, 110, 40, 255)},
  };
  return stretches;
}

// Types 1 to 6 have names of their own; 0 and everything outside that range read "flag", so no
// index leaves the table.
const char* FlagName(int flagType) {
  static const char* const names[] = {"", "particles", "second particles", "depth of field",
                                      "motion blur", "smoke", "no effect"};
  return flagType >= 1 && flagType <= 6 ? names[flagType] : "flag";
}

struct Tick {
  float time;
  std::string name;
  bool sound;
};

// Only sound events and event manager events become ticks; other kinds are passed over. Without a
// timeline there are none.
std::vector<Tick> TicksOf(const EventTimeline* timeline) {
  std::vector<Tick> ticks;
  if (!timeline) return ticks;
  for (const Event* event : timeline->events) {
    // The timeline's offset is added so that a tick stands at the T the bar uses.
    const float time = event->time + timeline->timeOffset;
    if (const auto* sound = dynamic_cast<const SoundEvent*>(event))
      ticks.push_back({time, "sound " + sound->Name(), true});
    else if (const auto* flag = dynamic_cast<const EventManagerEvent*>(event))
      ticks.push_back({time, FlagName(flag->FlagType), false});
  }
  return ticks;
}

// A timeline's events stay as it was loaded: its ticks are made once, not every frame.
const std::vector<Tick>& Ticks() {
  static const EventTimeline* madeFor = nullptr;
  static std::vector<Tick> ticks;
  const EventTimeline* timeline = DemoTimeline();
  // Only a different pointer rebuilds the ticks. madeFor starts as null, so they stay empty until
  // there is a timeline.
  if (timeline != madeFor) {
    ticks = TicksOf(timeline);
    madeFor = timeline;
  }
  return ticks;
}

void DrawStretches(ImDrawList& draw) {
  for (const Stretch& stretch : Stretches()) {
    const ImVec2 from(G::XAt(stretch.start), G::kTop), to(G::XAt(stretch.end), G::kBottom);
    draw.AddRectFilled(from, to, stretch.colour);
    // Clipping keeps a long name inside its colour: "scene 2" lasts 5 s and has only about 27
    // pixels.
    draw.PushClipRect(from, to, true);
    draw.AddText(ImVec2(from.x + 3, from.y + 5), IM_COL32(255, 255, 255, 230), stretch.name);
    draw.PopClipRect();
  }
}

// The ticks above the bar; the one under the mouse is named in a tooltip.
void DrawTicks(ImDrawList& draw) {
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const Tick* hovered = nullptr;
  for (const Tick& tick : Ticks()) {
    const float x = G::XAt(tick.time);
    const float top = tick.sound ? G::kTop - 8 : G::kTop - 14;
    draw.AddLine(ImVec2(x, top), ImVec2(x, G::kTop), tick.sound ? IM_COL32(200, 200, 255, 255) : IM_COL32(255, 220, 90, 255));
    // Where ticks lie close together, the last match wins, so just one tooltip shows.
    if (std::fabs(mouse.x - x) < 2.5f && mouse.y >= G::kTop - 16 && mouse.y < G::kTop) hovered = &tick;
  }
  if (hovered) ImGui::SetTooltip("%.2f s: %s", hovered->time, hovered->name.c_str());
}

// Without a start nothing is drawn. With a start but no end, the span shrinks to 2 pixels with a
// single handle, which shows a loop half set.
void DrawLoop(ImDrawList& draw, std::optional<double> start, std::optional<double> end) {
  if (!start) return;
  const float from = G::XAt(*start), to = G::XAt(end.value_or(*start));
  draw.AddRectFilled(ImVec2(from, G::kBottom), ImVec2(std::max(to, from + 2), G::kBottom + 6), IM_COL32(90, 200, 255, 255));
  draw.AddTriangleFilled(ImVec2(from, G::kBottom), ImVec2(from - 5, G::kBottom + 10), ImVec2(from + 5, G::kBottom + 10),
                         IM_COL32(90, 200, 255, 255));
  if (end)
    draw.AddTriangleFilled(ImVec2(to, G::kBottom), ImVec2(to - 5, G::kBottom + 10), ImVec2(to + 5, G::kBottom + 10),
                           IM_COL32(90, 200, 255, 255));
}

void DrawCursor(ImDrawList& draw, double time) {
  // Past the end of the demo the cursor stays at the bar's right edge.
  const float x = G::XAt(std::min(time, G::kLength));
  draw.AddRectFilled(ImVec2(x - 1, G::kTop - 4), ImVec2(x + 1, G::kBottom + 4), IM_COL32(255, 255, 255, 255));
}

}  // namespace

// The inverse of XAt within the bar: x = 400 gives 380 / 760 of 140 s, so 70 s. Outside it the
// result is clamped, so a drag beyond the edges yields 0 or 140.
double TimelineGeometry::TimeAt(float x) {
  return std::clamp(static_cast<double>(x - kLeft) / (kRight - kLeft), 0.0, 1.0) * kLength;
}

TimelineRequests TimelineBar::Draw(double time, std::optional<double> loopStart, std::optional<double> loopEnd) {
  // The background list lies behind the ImGui windows and belongs to none, so the bar itself does
  // not make ImGui claim the mouse.
  ImDrawList& draw = *ImGui::GetBackgroundDrawList();
  DrawStretches(draw);
  DrawTicks(draw);
  DrawLoop(draw, loopStart, loopEnd);
  DrawCursor(draw, time);

  TimelineRequests requests;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  // The handles are grabbed just below the bar, within 6 pixels sideways and 12 down; a missing
  // loop end is never near.
  const auto nearLoopEnd = [&](std::optional<double> end) {
    return end && std::fabs(mouse.x - G::XAt(*end)) < 6 && mouse.y >= G::kBottom && mouse.y < G::kBottom + 12;
  };
  // A grip starts only on a fresh click that no ImGui window claims. After that the mouse may
  // leave the bar and the grip holds until release. The loop's end is tested before its start, so
  // where both coincide the end is taken.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !io.WantCaptureMouse) {
    if (nearLoopEnd(loopEnd))
      held_ = Grip::kLoopEnd;
    else if (nearLoopEnd(loopStart))
      held_ = Grip::kLoopStart;
    else if (mouse.x >= G::kLeft - 4 && mouse.x <= G::kRight + 4 && mouse.y >= G::kTop - 16 && mouse.y < G::kBottom)
      held_ = Grip::kCursor;
  }
  if (held_ == Grip::kNone) return requests;
  const double at = G::TimeAt(mouse.x);
  if (held_ == Grip::kCursor) requests.scrubTo = at;
  if (held_ == Grip::kLoopStart) requests.loopStartTo = at;
  if (held_ == Grip::kLoopEnd) requests.loopEndTo = at;
  // The release frame still carries its position: letting go of the cursor at x = 400 returns
  // scrubTo 70 together with scrubEnded. Dropping a loop handle does not count as the end of a
  // scrub.
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    requests.scrubEnded = held_ == Grip::kCursor;
    held_ = Grip::kNone;
  }
  return requests;
}

}  // namespace lumivane
