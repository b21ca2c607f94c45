#include "app/setup/EffectLooks.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

void SetUpParticles() {
  SceneObjects& scene = Scene();
  PrintLine("______________ PARTICLE CUDA________________");
  PrintLine("____________ INIT TRANSFER TEXTURE ________________ ");
  scene.transferTexture = MakeParticleAgeRamp();
  scene.renderer->loadTransferTexture(scene.transferTexture);

  scene.particle = BuildProgram("particle");

  scene.particleNode = NewNode(scene.box);
  // The sparks are tested against the scene's own depth, which they leave as it is.
  scene.fboParticles = FBO::overTexturesOf(*scene.fboBloom800, *scene.fboScene);
  // Blended by their alpha; with depth writes off, the pass's clear clears only their colour.
  SetUpPass(scene.particlePass, 0, scene.particleNode, scene.sceneCamera2, scene.fboParticles,
            BlendingState(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
}

}  // namespace lumivane
