#include "app/setup/EffectLooks.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

// Blended by their alpha. With depth writes off the pass's clear leaves the scene's depth, which
// the sparks are tested against, and clears only their colour.
PassState SparksState() {
  PassState state;
  state.depthWrites = false;
  state.blends = true;
  state.blendSource = GL_SRC_ALPHA;
  state.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
  return state;
}

}  // namespace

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
  SetUpPass(scene.particlePass, 0, scene.particleNode, scene.sceneCamera2, scene.fboParticles, SparksState());
}

}  // namespace lumivane
