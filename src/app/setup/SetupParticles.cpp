#include "app/frame/ParticleEffect.h"
#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

void SetUpParticles() {
  SceneObjects& scene = Scene();
  PrintLine("______________ PARTICLE CUDA________________");
  scene.drawDepth = BuildProgram("draw_depth");

  scene.sceneDepthTexture = wrapTexture(kTexture2D, scene.fboScene->depthTexture);
  Geometry& depthQuad = *NewScreenQuad();
  depthQuad.textures[0] = scene.sceneDepthTexture;
  UseProgram(depthQuad, 0, scene.drawDepth);
  SetUpPass(scene.depthCopyPass, 0, NewNode(&depthQuad), scene.screenCamera);
  CheckSetupErrors();

  PrintLine("____________ INIT TRANSFER TEXTURE ________________ ");
  scene.transferTexture = MakeParticleAgeRamp();
  scene.renderer->loadTransferTexture(scene.transferTexture);

  scene.particle = BuildProgram("particle");

  scene.particleNode = NewNode(scene.box);
  SetUpPass(scene.particlePass, 0, scene.particleNode, scene.sceneCamera2, scene.fboBloom800);
  scene.depthCopyPass.addTarget(scene.fboBloom800);
}

}  // namespace lumivane
