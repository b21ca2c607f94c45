#include "app/timeline/Timeline.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/timeline/DemoFlags.h"
#include "app/timeline/EventManagerEvent.h"
#include "app/timeline/EventTimeline.h"
#include "app/state/EffectActions.h"
#include "app/timeline/SoundEvent.h"
#include "core/Console.h"
#include "sound/SoundManager.h"

namespace lumivane {
namespace {

struct SoundCue {
  float time;
  const char* name;
};

struct FlagCue {
  float time;
  int flagType;
};

// The demo's script. The sound cues keep their order although 89 s comes before 81 s.
constexpr SoundCue kSoundCues[] = {
    {0.1f, "start"},   {70.0f, "bg_robot"},   {74.75f, "drop"},  {75.05f, "Brake"},
    {75.75f, "zittern"}, {78.0f, "neck1"},    {89.0f, "Menuet L"}, {81.0f, "neck1"},
    {85.0f, "throwaway"}, {95.0f, "move"},    {97.0f, "move"},   {123.0f, "explosion_end"},
};

constexpr FlagCue kFlagCues[] = {
    {0.1f, 6}, {25.0f, 3}, {40.0f, 6}, {70.0f, 4}, {80.0f, 6},
    {89.0f, 1}, {124.0f, 2}, {124.0f, 6}, {125.0f, 5},
};

// Live until the process ends; the timeline only points at the events.
std::unique_ptr<EventTimeline> timeline;
std::unique_ptr<SoundManager> soundManager;
std::vector<std::unique_ptr<Event>> loadedEvents;
std::optional<SoundOutput> handedOverSoundOutput;

SoundOutput TakeSoundOutput() {
  std::optional<SoundOutput> output;
  output.swap(handedOverSoundOutput);
  return output ? std::move(*output) : OpenDefaultSoundOutput();
}

template <typename EventType, typename... Arguments>
EventType* MakeEvent(Arguments&&... arguments) {
  loadedEvents.push_back(std::make_unique<EventType>(std::forward<Arguments>(arguments)...));
  return static_cast<EventType*>(loadedEvents.back().get());
}

}  // namespace

void LoadEvents() {
  PrintLine("Load Effents");
  timeline = std::make_unique<EventTimeline>();
  soundManager.reset();
  loadedEvents.clear();

  PrintLine("SET SOUNDS");
  std::vector<SoundEvent*> soundEvents;
  for (const SoundCue& cue : kSoundCues) soundEvents.push_back(MakeEvent<SoundEvent>(cue.time, cue.name));

  PrintLine("SET Effents");
  std::vector<EventManagerEvent*> flagEvents;
  for (const FlagCue& cue : kFlagCues) flagEvents.push_back(MakeEvent<EventManagerEvent>(cue.time, cue.flagType));

  PrintLine("SET SoundManager");
  soundManager = std::make_unique<SoundManager>();
  soundManager->Init(TakeSoundOutput());
  soundManager->ResolveEvents({soundEvents.begin(), soundEvents.end()});

  PrintLine("ADD Effents");
  timeline->events.insert(timeline->events.end(), soundEvents.begin(), soundEvents.end());
  timeline->events.insert(timeline->events.end(), flagEvents.begin(), flagEvents.end());
}

void UseSoundOutput(SoundOutput output) { handedOverSoundOutput = std::move(output); }

void StartTimeline() {
  timeline->timeOffset = 0.0f;
  timeline->lastTime = 0.0f;
}

void UpdateTimeline(float totalTime) {
  ClearDemoFlags();
  timeline->Update(totalTime);
}

void AskForFlaggedEffects() {
  if (IsDemoFlagRaised(DemoFlag::DepthOfField)) AskFor(EffectAction::kDepthOfField);
  if (IsDemoFlagRaised(DemoFlag::MotionBlur)) AskFor(EffectAction::kMotionBlur);
  if (IsDemoFlagRaised(DemoFlag::FirstParticle)) AskFor(EffectAction::kStartStopParticles);
  if (IsDemoFlagRaised(DemoFlag::SecondParticle)) AskFor(EffectAction::kStartStopParticles);
  if (IsDemoFlagRaised(DemoFlag::Fluid)) AskFor(EffectAction::kToggleFluid);
  if (IsDemoFlagRaised(DemoFlag::NoEffect)) AskFor(EffectAction::kNoEffect);
}

TimelineState KeepTimeline() {
  TimelineState state{timeline->lastTime, timeline->timeOffset, {}};
  for (const Event* event : timeline->events) state.fired.push_back(event->fired);
  return state;
}

void RestoreTimeline(const TimelineState& state) {
  timeline->lastTime = state.lastTime;
  timeline->timeOffset = state.timeOffset;
  for (size_t i = 0; i < timeline->events.size() && i < state.fired.size(); ++i)
    timeline->events[i]->fired = state.fired[i];
}

EventTimeline* DemoTimeline() { return timeline.get(); }
SoundManager* DemoSoundManager() { return soundManager.get(); }

}  // namespace lumivane
