/*
 * Collects pass timings and a ten-second queue of frame times, and draws both with ImGui. The
 * constructor hands the profiler member to the renderer and the step timing, which report to it
 * while frames run. AfterFrame or AfterSeek then closes what was measured under a row's name, and
 * Draw shows the row of the stretch at its time.
 */
#include "player/FrameCosts.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/setup/SceneObjects.h"
#include "app/timeline/DemoSegments.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

constexpr std::chrono::seconds kRecent(10);
constexpr float kGraphTopMilliseconds = 200;
const char* const kSeekRow = "seeks";

const char* ClockName(ProfileClock clock) {
  switch (clock) {
    case ProfileClock::Gpu:
      return "gpu";
    case ProfileClock::Cpu:
      return "cpu";
    case ProfileClock::Issue:
      return "issue";
  }
  return "";
}

// A line across the graph at `milliseconds`, labelled.
void DrawLevel(const ImVec2& from, const ImVec2& size, float milliseconds, const char* label) {
  // Screen y grows downwards, so 0 ms lies on the bottom edge: in a graph 70 high, 33.3 ms lies
  // about 58 below the top.
  const float y = from.y + size.y * (1 - milliseconds / kGraphTopMilliseconds);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddLine(ImVec2(from.x, y), ImVec2(from.x + size.x, y), IM_COL32(255, 90, 90, 200));
  draw.AddText(ImVec2(from.x + size.x - 44, y - 14), IM_COL32(255, 150, 150, 255), label);
}

void DrawPassBars(const SegmentProfile& segment) {
  // Sorted as a copy, since the profile itself is only lent as const.
  std::vector<ProfileEntry> entries = segment.entries;
  std::sort(entries.begin(), entries.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.totalMilliseconds > b.totalMilliseconds; });
  const double frames = std::max(segment.frames, 1);
  // The sort put the longest entry first; its bar is full and the others are fractions of it. The
  // floor of 0.001 ms keeps the division below from dividing by zero when nothing took time.
  const double longest = entries.empty() ? 1.0 : std::max(entries.front().totalMilliseconds / frames, 1e-3);
  for (const ProfileEntry& entry : entries) {
    const double perFrame = entry.totalMilliseconds / frames;
    // Cuts to five characters without rounding: 12.345678 shows as 12.34.
    const std::string label = std::to_string(perFrame).substr(0, 5) + " ms " + ClockName(entry.clock) + " " + entry.item;
    ImGui::ProgressBar(static_cast<float>(perFrame / longest), ImVec2(-1, 14), label.c_str());
  }
}

}  // namespace

FrameCosts::FrameCosts() {
  Scene().renderer->setPassObserver(&profiler_);
  SetStepProfiler(&profiler_);
}

FrameCosts::~FrameCosts() {
  // Both hold a pointer to a member of this object, so they must drop it before the member goes.
  // The renderer may already be gone by then.
  SetStepProfiler(nullptr);
  if (Scene().renderer) Scene().renderer->setPassObserver(nullptr);
}

void FrameCosts::AfterFrame(double time) {
  profiler_.finishFrame(SegmentOf(time));
  const auto now = std::chrono::steady_clock::now();
  // The sample just added has age zero, so the loop below stops there at the latest and the queue
  // is never empty when front() is read.
  recent_.push_back({now, static_cast<float>(Scene().renderer->deltaTime * 1000.0)});
  while (now - recent_.front().at > kRecent) recent_.pop_front();
}

void FrameCosts::AfterSeek() { profiler_.finishFrame(kSeekRow); }

void FrameCosts::Draw(double time) const {
  std::vector<float> milliseconds;
  for (const Sample& sample : recent_) milliseconds.push_back(sample.milliseconds);
  const ImVec2 graphSize(ImGui::GetContentRegionAvail().x, 70);
  ImGui::Text("frame times, last 10 s (top %.0f ms)", kGraphTopMilliseconds);
  // Taken before the plot, which moves the cursor past itself; the level lines are drawn over the
  // plot from this corner.
  const ImVec2 from = ImGui::GetCursorScreenPos();
  ImGui::PlotLines("##frame times", milliseconds.data(), static_cast<int>(milliseconds.size()), 0, nullptr, 0,
                   kGraphTopMilliseconds, graphSize);
  const ImVec2 size = ImGui::GetItemRectSize();
  DrawLevel(from, size, 16.7f, "16.7 ms");
  DrawLevel(from, size, 33.3f, "33 ms");
  const char* stretch = SegmentOf(time);
  ImGui::Text("passes of \"%s\", ms a frame, longest first", stretch);
  for (const SegmentProfile& segment : Profile())
    if (segment.segment == stretch) DrawPassBars(segment);
}

}  // namespace lumivane
