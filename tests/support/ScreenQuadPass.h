#pragma once

#include "core/FBO.h"

namespace lumivane {

class VertexGeometry;

namespace test {

// The quad (its program and names resolved) drawn over the whole target by a pass of its own, as
// the demo's screen passes draw: an orthographic camera of the target's size, the identity
// transforms, no depth test to pass.
void DrawScreenQuad(VertexGeometry& quad, const FBOPtr& target);

}  // namespace test
}  // namespace lumivane
