#pragma once

#include <utility>
#include <vector>

#include "core/Math.h"

namespace lumivane {

class Geometry;

// What motion blur compares a frame with, as it stood when the frame began: every drawn
// geometry's model matrices and bone palette of the frame before, and the scene cameras' view
// and projection. A frame drawn again from it has the velocities it had.
struct PreviousFrame {
  struct Placement {
    Geometry* geometry;
    std::vector<Mat4> oldModel, oldBones;
  };
  std::vector<Placement> placements;
  Mat4 camera1View, camera1Projection, camera2View, camera2Projection;
};

PreviousFrame TakePreviousFrame();
void RestorePreviousFrame(const PreviousFrame& previous);

}  // namespace lumivane
