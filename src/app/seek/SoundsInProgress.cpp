#include <algorithm>
#include <map>

#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/timeline/EventTimeline.h"
#include "app/timeline/SoundEvent.h"
#include "app/timeline/Timeline.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

std::vector<SoundInProgress> SoundsPlayingNow() {
  const EventTimeline* timeline = DemoTimeline();
  if (!timeline) return {};
  const double now = Scene().renderer->time;
  // A sound started again restarts on its own voice, so only its latest start plays.
  std::map<SoundEventInstance*, SoundEvent*> latestStart;
  for (Event* event : timeline->events) {
    auto* sound = dynamic_cast<SoundEvent*>(event);
    if (!sound || !sound->Handle()) continue;
    const float due = sound->time + timeline->timeOffset;
    if (due > timeline->lastTime) continue;  // not fired yet
    SoundEvent*& latest = latestStart[sound->Handle()];
    if (!latest || latest->time < sound->time) latest = sound;
  }
  std::vector<SoundInProgress> playing;
  for (const auto& [instance, event] : latestStart) {
    const double offset = now - (event->time + timeline->timeOffset);
    if (offset < instance->PlaySeconds()) playing.push_back({event->Name(), offset, event});
  }
  // In the order they started.
  std::sort(playing.begin(), playing.end(),
            [](const SoundInProgress& a, const SoundInProgress& b) { return a.offsetSeconds > b.offsetSeconds; });
  return playing;
}

}  // namespace lumivane
