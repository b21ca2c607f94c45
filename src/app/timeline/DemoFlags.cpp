#include "app/timeline/DemoFlags.h"

#include <array>

namespace lumivane {
namespace {

constexpr int kFirstFlagType = static_cast<int>(DemoFlag::FirstParticle);
constexpr int kLastFlagType = static_cast<int>(DemoFlag::NoEffect);

std::array<bool, kLastFlagType + 1> raisedFlags{};  // indexed by flag type; [0] unused

}  // namespace

bool RaiseDemoFlag(int flagType) {
  if (flagType < kFirstFlagType || flagType > kLastFlagType) return false;
  raisedFlags[flagType] = true;
  return true;
}

bool IsDemoFlagRaised(DemoFlag flag) { return raisedFlags[static_cast<int>(flag)]; }

void ClearDemoFlags() { raisedFlags.fill(false); }

}  // namespace lumivane
