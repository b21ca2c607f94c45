#include "app/setup/EffectLooks.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"

namespace lumivane {

void SetUpParticles() {
  SceneObjects& scene = Scene();
  PrintLine("______________ PARTICLE CUDA________________");
  PrintLine("____________ INIT TRANSFER TEXTURE ________________ ");
  scene.transferTexture = MakeParticleAgeRamp();

  // The sparks are drawn by the compute runtime's threads (no tree, no program), into the bloom's
  // first level, tested against the scene's own depth, which they leave as it is.
  scene.fboParticles = FBO::overTexturesOf(*scene.fboBloom800, *scene.fboScene);
  SetUpPass(scene.particlePass, 0, nullptr, scene.sceneCamera2, scene.fboParticles);
}

}  // namespace lumivane
