#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "scene/Geometry.h"

namespace lumivane {

void SetUpShadowBlur() {
  SceneObjects& scene = Scene();
  PrintLine("----------------");
  PrintLine("bluring - test -1 ");
  scene.shadowBlur = BuildProgram("shadow_blur");
  PrintLine("bluring - test 0 ");

  PrintLine("bluring - test 1 ");
  // Across the shadow pass's map into the blurred map, then along it from one half of the
  // blurred map into the other.
  const Vec2* steps[] = {&scene.shadowBlurStep0, &scene.shadowBlurStep1};
  const FBOPtr sources[] = {scene.fboShadowUnblurred, scene.fboShadow};
  Geometry* quads[2];
  for (int pass = 0; pass < 2; ++pass) {
    Geometry& quad = *NewScreenQuad();
    quad.customUniforms.resize(2);
    UseProgram(quad, pass, scene.shadowBlur);
    AddCustomUniform(quad, pass, "step_size", kUniformVec2, &steps[pass]->x);
    AddCustomUniform(quad, pass, "filter_width", kUniformFloat, &scene.shadowBlurWidth);
    quad.resolveCustomUniforms(pass);
    quad.textures[0] = sources[pass];
    quads[pass] = &quad;
  }

  PrintLine("bluring - test 2");
  PrintLine("bluring - test 3 ");
  SetUpPass(scene.shadowBlurPass0, 0, NewNode(quads[0]), scene.shadowBlurCamera, scene.fboShadow);
  SetUpPass(scene.shadowBlurPass1, 1, NewNode(quads[1]), scene.shadowBlurCamera, scene.fboShadow);
  PrintLine("bluring - test 4 ");
  PrintLine("----------------");
}

}  // namespace lumivane
