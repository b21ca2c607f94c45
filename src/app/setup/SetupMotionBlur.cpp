#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/Geometry.h"

namespace lumivane {

void SetUpMotionBlur() {
  SceneObjects& scene = Scene();
  scene.motionBlur = BuildProgram("motionblur");
  PrintLine("NUMBER OF TEXTURES IN FBO: ", scene.fboMotionBlur->extraColourTextures.size());

  Geometry& quad = *NewScreenQuad();
  quad.textures[0] = scene.fboMotionBlur;
  scene.motionBlurVelocity = scene.fboMotionBlur->extraColourTextures.at(0);
  quad.textures[1] = scene.motionBlurVelocity;
  UseProgram(quad, 0, scene.motionBlur);
  SetUpPass(scene.motionBlurPass, 0, NewNode(&quad), scene.screenCamera);
}

}  // namespace lumivane
