#pragma once

namespace lumivane {

// The switches a flag event raises for one main-loop iteration, by their flag type.
enum class DemoFlag : int {
  FirstParticle = 1,
  SecondParticle = 2,
  DepthOfField = 3,
  MotionBlur = 4,
  Fluid = 5,
  NoEffect = 6,
};

// Raises the flag of a flag type; returns false (raising nothing) for a type outside 1 to 6.
bool RaiseDemoFlag(int flagType);
bool IsDemoFlagRaised(DemoFlag flag);
void ClearDemoFlags();

}  // namespace lumivane
