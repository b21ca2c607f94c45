#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "scene/Geometry.h"

namespace lumivane {

namespace {

Geometry* TextureQuad(const TexturePtr& source, const Program& program) {
  Geometry* quad = NewScreenQuad();
  quad->textures[0] = source;
  UseProgram(*quad, 0, program);
  return quad;
}

Geometry* BlurQuad(const FBOPtr& source, const Vec2& offset) {
  SceneObjects& scene = Scene();
  Geometry* quad = TextureQuad(source, scene.bloomDownsample);
  quad->customUniforms.resize(1);
  AddCustomUniform(*quad, 0, "offset", kUniformVec2, &offset.x);
  quad->resolveCustomUniforms(0);
  return quad;
}

}  // namespace

void SetUpBloom() {
  SceneObjects& scene = Scene();
  scene.bloomDownsample = BuildProgram("bloom_downsample");
  scene.bloomCombine = BuildProgram("bloom_combine");

  Geometry* copy800 = TextureQuad(scene.fboBloom800, scene.passTexture);
  Geometry* copy400 = TextureQuad(scene.fboBloom400, scene.passTexture);
  Geometry* copy200 = TextureQuad(scene.fboBloom200, scene.passTexture);

  Geometry* blur800 = BlurQuad(scene.fboBloom800, scene.bloomOffset800);
  Geometry* blur400 = BlurQuad(scene.fboBloom400, scene.bloomOffset400);
  Geometry* blur200 = BlurQuad(scene.fboBloom200, scene.bloomOffset200);
  Geometry* blur100 = BlurQuad(scene.fboBloom100, scene.bloomOffset100);

  Geometry& combine = *NewScreenQuad();
  combine.textures = {{0, scene.fboBloomBlurred800}, {1, scene.fboBloomBlurred400}, {2, scene.fboBloomBlurred200},
                      {3, scene.fboBloomBlurred100}, {4, scene.fboScene}};
  UseProgram(combine, 0, scene.bloomCombine);

  SetUpPass(scene.bloomDownPass400, 0, NewNode(copy800), scene.screenCamera400, scene.fboBloom400);
  SetUpPass(scene.bloomDownPass200, 0, NewNode(copy400), scene.screenCamera200, scene.fboBloom200);
  SetUpPass(scene.bloomDownPass100, 0, NewNode(copy200), scene.screenCamera100, scene.fboBloom100);
  SetUpPass(scene.bloomBlurPass800, 0, NewNode(blur800), scene.screenCamera, scene.fboBloomBlurred800);
  SetUpPass(scene.bloomBlurPass400, 0, NewNode(blur400), scene.screenCamera400, scene.fboBloomBlurred400);
  SetUpPass(scene.bloomBlurPass200, 0, NewNode(blur200), scene.screenCamera200, scene.fboBloomBlurred200);
  SetUpPass(scene.bloomBlurPass100, 0, NewNode(blur100), scene.screenCamera100, scene.fboBloomBlurred100);
  SetUpPass(scene.bloomCombinePass, 0, NewNode(&combine), scene.screenCamera);
}

}  // namespace lumivane
