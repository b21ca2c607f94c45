/*
 * Switches the surfaces under both scene roots between programs that write velocity and their
 * variants that don't, walking each node tree from its root.
 */
#include "app/setup/VelocityPrograms.h"

#include <utility>

#include "app/setup/SceneObjects.h"
#include "app/setup/SetupRecipe.h"
#include "scene/Geometry.h"
#include "scene/SceneNode.h"

namespace lumivane {

namespace {

void UseVelocityPrograms(SceneNode* node, bool withVelocity) {
  if (!node || !node->geometry) return;
  SceneObjects& scene = Scene();
  Geometry& geometry = *node->geometry;
  const std::pair<const Program*, const Program*> variants[] = {
      {&scene.lightmap, &scene.lightmapWithoutVelocity},
      {&scene.skeletonMotion, &scene.skeletonMotionWithoutVelocity},
      {&scene.parallax, &scene.parallaxWithoutVelocity},
      {&scene.environment, &scene.environmentWithoutVelocity}};
  const Shader* own = geometry.shaderFor(0);
  for (const auto& [full, without] : variants) {
    const Program& wanted = withVelocity ? *full : *without;
    // Matching either variant lets the switch go both ways. Geometry with another program is left
    // alone, and one that already has the wanted program is not set up again.
    if ((own == full->shader || own == without->shader) && own != wanted.shader) UseProgram(geometry, 0, wanted);
  }
  for (SceneNode* child : node->children) UseVelocityPrograms(child, withVelocity);
}

}  // namespace

void UseVelocityPrograms(bool withVelocity) {
  SceneObjects& scene = Scene();
  UseVelocityPrograms(scene.rootScene1, withVelocity);
  UseVelocityPrograms(scene.rootScene2, withVelocity);
}

}  // namespace lumivane
