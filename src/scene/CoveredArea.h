#pragma once

#include <optional>

#include "scene/TexelRect.h"

namespace lumivane {

struct RenderPass;

// The texels of the pass's viewport that its drawing at scene time `time` can colour: around
// every geometry's vertices as its program for the pass places them (Geometry::placedByCamera,
// placedThroughBones), projected by the pass's camera, with a margin for rounding. Nothing when
// some geometry that would be drawn has no such bound, or one reaches behind the camera where
// a projection no longer bounds it; the whole viewport is then what the pass can colour.
std::optional<TexelRect> CoveredArea(const RenderPass& pass, float time);

}  // namespace lumivane
