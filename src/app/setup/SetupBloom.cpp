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

Geometry* BlurQuad(const FBOPtr& source) {
  SceneObjects& scene = Scene();
  Geometry* quad = TextureQuad(source, scene.bloomDownsample);
  quad->customUniforms.resize(1);
  AddCustomUniform(*quad, 0, "offset", kUniformVec2, &scene.bloomOffset.x);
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

  scene.bloomOffset = {0.003f, 0};
  scene.bloomBlurH800 = BlurQuad(scene.fboBloom800);
  scene.bloomBlurH400 = BlurQuad(scene.fboBloom400);
  scene.bloomBlurH200 = BlurQuad(scene.fboBloom200);
  scene.bloomBlurH100 = BlurQuad(scene.fboBloom100);
  scene.bloomBlurV800 = BlurQuad(scene.fboBloomTmp800);
  scene.bloomBlurV400 = BlurQuad(scene.fboBloomTmp400);
  scene.bloomBlurV200 = BlurQuad(scene.fboBloomTmp200);
  scene.bloomBlurV100 = BlurQuad(scene.fboBloomTmp100);

  Geometry& combine = *NewScreenQuad();
  combine.textures = {{0, scene.fboBloom800}, {1, scene.fboBloom400}, {2, scene.fboBloom200},
                      {3, scene.fboBloom100}, {4, scene.fboScene}};
  UseProgram(combine, 0, scene.bloomCombine);

  SetUpPass(scene.bloomDownPass400, 0, NewNode(copy800), scene.screenCamera400, scene.fboBloom400);
  SetUpPass(scene.bloomDownPass200, 0, NewNode(copy400), scene.screenCamera200, scene.fboBloom200);
  SetUpPass(scene.bloomDownPass100, 0, NewNode(copy200), scene.screenCamera100, scene.fboBloom100);
  SetUpPass(scene.bloomBlurPassH800, 0, NewNode(scene.bloomBlurH800), scene.screenCamera, scene.fboBloomTmp800);
  SetUpPass(scene.bloomBlurPassH400, 0, NewNode(scene.bloomBlurH400), scene.screenCamera400, scene.fboBloomTmp400);
  SetUpPass(scene.bloomBlurPassH200, 0, NewNode(scene.bloomBlurH200), scene.screenCamera200, scene.fboBloomTmp200);
  SetUpPass(scene.bloomBlurPassH100, 0, NewNode(scene.bloomBlurH100), scene.screenCamera100, scene.fboBloomTmp100);
  SetUpPass(scene.bloomBlurPassV800, 0, NewNode(scene.bloomBlurV800), scene.screenCamera, scene.fboBloom800);
  SetUpPass(scene.bloomBlurPassV400, 0, NewNode(scene.bloomBlurV400), scene.screenCamera400, scene.fboBloom400);
  SetUpPass(scene.bloomBlurPassV200, 0, NewNode(scene.bloomBlurV200), scene.screenCamera200, scene.fboBloom200);
  SetUpPass(scene.bloomBlurPassV100, 0, NewNode(scene.bloomBlurV100), scene.screenCamera100, scene.fboBloom100);
  SetUpPass(scene.bloomCombinePass, 0, NewNode(&combine), scene.screenCamera);
}

}  // namespace lumivane
