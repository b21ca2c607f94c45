#include "capture/DemoSoundTrack.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/timeline/EventTimeline.h"
#include "app/timeline/SoundEvent.h"
#include "app/timeline/Timeline.h"

namespace lumivane {
namespace {

constexpr int kRenderFrames = 4096;

}  // namespace

DemoSoundTrack::DemoSoundTrack(ALCdevice* device, std::vector<ALCint> attributes, RenderFunction render)
    : device_(device), attributes_(std::move(attributes)), render_(render),
      buffer_(static_cast<size_t>(kRenderFrames) * kChannels) {}

std::unique_ptr<DemoSoundTrack> DemoSoundTrack::Open(std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback device (ALC_SOFT_loopback) to mix the sound offline";
    return nullptr;
  }
  const auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  const auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
  if (!device || !formatSupported || !render ||
      !formatSupported(device, kSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    if (device) alcCloseDevice(device);
    error = "OpenAL's loopback device does not mix 48000 Hz stereo float samples";
    return nullptr;
  }
  std::vector<ALCint> attributes = {ALC_FREQUENCY, kSampleRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
  // Nothing that delays or colours the mix: the track is the plain sum of the sounds.
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  attributes.push_back(0);
  return std::unique_ptr<DemoSoundTrack>(new DemoSoundTrack(device, std::move(attributes), render));
}

DemoSoundTrack::~DemoSoundTrack() {
  if (CurrentSoundStartSchedule() == this) SetSoundStartSchedule(nullptr);
  if (!handedOver_) alcCloseDevice(device_);
}

void DemoSoundTrack::HandOverToDemo() {
  UseSoundOutput({device_, attributes_});
  handedOver_ = true;
  SetSoundStartSchedule(this);
}

void DemoSoundTrack::Add(SoundEvent& event) {
  const EventTimeline* timeline = DemoTimeline();
  const float dueTime = event.time + (timeline ? timeline->timeOffset : 0.0f);
  scheduled_.push_back({std::llround(static_cast<double>(dueTime) * kSampleRate), &event});
}

bool DemoSoundTrack::MixUntil(int64_t end, const Sink& sink) {
  // Fired in the timeline's order (last event first); started in the order of their samples.
  std::stable_sort(scheduled_.begin(), scheduled_.end(),
                   [](const ScheduledStart& a, const ScheduledStart& b) { return a.sample < b.sample; });
  size_t started = 0;
  for (; started < scheduled_.size() && scheduled_[started].sample < end; ++started) {
    if (!Render(scheduled_[started].sample, sink)) return false;
    scheduled_[started].event->StartSound();
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<ptrdiff_t>(started));
  return Render(end, sink);
}

bool DemoSoundTrack::Render(int64_t end, const Sink& sink) {
  while (mixed_ < end) {
    const int frames = static_cast<int>(std::min<int64_t>(kRenderFrames, end - mixed_));
    // A device the sound system has already closed renders nothing: the track stays silent.
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    render_(device_, buffer_.data(), frames);
    if (!sink(buffer_.data(), mixed_, frames)) return false;
    mixed_ += frames;
  }
  return true;
}

}  // namespace lumivane
