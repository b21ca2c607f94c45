#include "app/setup/SetupGroups.h"
#include "app/setup/SetupRecipe.h"
#include "core/Console.h"
#include "core/Shader.h"
#include "scene/Geometry.h"

namespace lumivane {

void SetUpDepthOfField() {
  SceneObjects& scene = Scene();
  PrintLine("___________________ DEPTH OF FIELD ___________________ ");
  CheckSetupErrors();
  // Holds a blur of the scene target and its eye distance: the same half floats.
  scene.fboDofBlur = std::make_shared<FBO>(800, 800, false, GL_RGBA16F, GL_LINEAR, GL_LINEAR, 0, 1);
  CheckSetupErrors();

  scene.depthOfFieldBlur = BuildProgram("depthoffield_blur");
  PrintLine("Shader Compiled");
  PrintLine(":)");
  scene.depthOfField = BuildProgram("depthoffield");

  PrintLine("create VG");
  Geometry& blurQuad = *NewScreenQuad();
  blurQuad.textures[0] = scene.fboScene;
  UseProgram(blurQuad, 0, scene.depthOfFieldBlur);
  blurQuad.customUniforms.resize(1);
  AddCustomUniform(blurQuad, 0, "sampleDist", kUniformFloat, &scene.dofSampleDistance);
  blurQuad.resolveCustomUniforms(0);

  Geometry& combineQuad = *NewScreenQuad();
  combineQuad.textures[0] = scene.fboScene;
  combineQuad.textures[1] = scene.fboDofBlur;
  UseProgram(combineQuad, 0, scene.depthOfField);
  combineQuad.customUniforms.resize(1);
  AddCustomUniform(combineQuad, 0, "range", kUniformFloat, &scene.dofRange);
  AddCustomUniform(combineQuad, 0, "focus", kUniformFloat, &scene.dofFocus);
  combineQuad.resolveCustomUniforms(0);

  SetUpPass(scene.dofBlurPass, 0, NewNode(&blurQuad), scene.screenCamera, scene.fboDofBlur);
  SetUpPass(scene.dofCombinePass, 0, NewNode(&combineQuad), scene.screenCamera);
}

}  // namespace lumivane
