#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "scene/Geometry.h"

namespace lumivane {

// The sparks' glow levels come blurred from the compute runtime's threads; the combine lays them
// over the scene.
void SetUpBloom() {
  SceneObjects& scene = Scene();
  scene.bloomCombine = BuildProgram("bloom_combine");

  Geometry& combine = *NewScreenQuad();
  combine.textures = {{0, scene.fboBloomBlurred800}, {1, scene.fboBloomBlurred400}, {2, scene.fboBloomBlurred200},
                      {3, scene.fboBloomBlurred100}, {4, scene.fboScene}};
  UseProgram(combine, 0, scene.bloomCombine);
  SetUpPass(scene.bloomCombinePass, 0, NewNode(&combine), scene.screenCamera);
}

}  // namespace lumivane
