#include "sound/SoundManager.h"

#include <utility>

#include "core/Console.h"
#include "sound/SoundResult.h"

namespace lumivane {

void SoundManager::Init() { Init(OpenDefaultSoundOutput()); }

void SoundManager::Init(SoundOutput output) {
  PrintLine("0");
  CheckSoundResult(SoundEventSystem::Create(std::move(output), eventSystem_));
  PrintLine("1");
  if (eventSystem_) {
    CheckSoundResult(eventSystem_->Init(kMaxChannels));
    CheckSoundResult(eventSystem_->SetMediaPath(mediaPath_));
  }
  PrintLine("start");
  if (eventSystem_) CheckSoundResult(eventSystem_->Load(kProjectFile, project_));
  PrintLine("group3d: ", kGroupName);
  if (project_) CheckSoundResult(project_->GetGroup(kGroupName, group_));
  PrintLine("perfect");
  PrintLine("1++++");
}

void SoundManager::ResolveEvents(std::vector<SoundEventBinding*> events) {
  if (!group_) return;
  for (SoundEventBinding* event : events) {
    SoundEventInstance* handle = nullptr;
    CheckSoundResult(group_->GetEvent(event->Name(), handle));
    event->Bind(handle);
  }
}

void SoundManager::PauseSounds() {
  if (eventSystem_) eventSystem_->PauseAll();
}

void SoundManager::ResumeSounds() {
  if (eventSystem_) eventSystem_->ResumeAll();
}

void SoundManager::StopSounds() {
  if (eventSystem_) eventSystem_->StopAll();
}

void SoundManager::StartSoundAt(const std::string& name, double offsetSeconds) {
  SoundEventInstance* event = nullptr;
  if (group_ && group_->GetEvent(name, event) == kSoundOk) event->Start(offsetSeconds);
}

}  // namespace lumivane
