#include "app/setup/ProgramInterfaces.h"

#include <cstdlib>

#include "core/Console.h"
#include "core/CustomUniform.h"

namespace lumivane {

namespace {

// The lighting inputs most surface programs share.
NameMap WithLighting(NameMap uniforms, bool withSpecularExponent = true) {
  uniforms.insert({{"materialAmbientColor", 34},
                   {"materialDiffuseColor", 35},
                   {"materialSpecularColor", 36},
                   {"lightAmbientColor", 26},
                   {"lightDiffuseColor", 27},
                   {"lightSpecularColor", 28},
                   {"lightPosition", 25}});
  if (withSpecularExponent) uniforms.insert({"specular", 32});
  return uniforms;
}

const NameMap kSurfaceAttributes = {{"in_position", 0}, {"in_texCoord", 2}, {"in_normal", 1}};
const NameMap kSkinnedAttributes = {
    {"in_position", 0}, {"in_texCoord", 2}, {"in_normal", 1}, {"in_BoneIndices", 5}, {"in_BoneWeights", 6}};
const NameMap kQuadAttributes = {{"in_position", 0}, {"in_texCoord", 2}};
const NameMap kPositionOnly = {{"in_position", 0}};

std::vector<ProgramInterface> BuildInterfaces() {
  return {
      {"minimal", kSurfaceAttributes,
       WithLighting({{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"mvlight_matrix", 10},
                     {"tex0", 17}, {"shadow_tex", 18}, {"Bones", 39}}),
       {}, false, true},
      {"lightmap", kSurfaceAttributes,
       WithLighting({{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"mvlight_matrix", 10},
                     {"oldProjectionMatrix", 6}, {"oldViewingMatrix", 4}, {"oldModelMatrix", 2}, {"tex0", 17},
                     {"shadow_tex", 18}, {"light_tex", 21}}),
       {}, true, true},
      {"lightmap_reflected", kSurfaceAttributes,
       {{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"tex0", 17}, {"light_tex", 21},
        {"materialAmbientColor", 34}, {"materialDiffuseColor", 35}, {"lightAmbientColor", 26},
        {"lightDiffuseColor", 27}, {"lightPosition", 25}},
       {}, false, true},
      {"shadow", kPositionOnly, {{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}}, {},
       false, true},
      {"skeleton_motion", kSkinnedAttributes,
       WithLighting({{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"oldProjectionMatrix", 6},
                     {"oldViewingMatrix", 4}, {"oldModelMatrix", 2}, {"mvlight_matrix", 10}, {"tex0", 17},
                     {"shadow_tex", 18}, {"Bones", 39}, {"oldBones", 40}, {"light_tex", 21}}),
       {}, true},
      {"shadow_skeleton", {{"in_position", 0}, {"in_BoneIndices", 5}, {"in_BoneWeights", 6}},
       {{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"Bones", 39}}, {}, false, false, true},
      {"parallax",
       {{"in_position", 0}, {"in_texCoord", 2}, {"in_normal", 1}, {"in_tangent", 5}, {"in_binormal", 6}},
       WithLighting({{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"mvlight_matrix", 10},
                     {"oldProjectionMatrix", 6}, {"oldViewingMatrix", 4}, {"oldModelMatrix", 2}, {"tex0", 17},
                     {"tex_shadow", 18}, {"tex_normalmap", 21}, {"tex_heightmap", 19}}),
       {}, true, true},
      {"pass_texture", kQuadAttributes,
       {{"projectionMatrix", 0}, {"viewingMatrix", 0}, {"modelMatrix", 0}, {"tex0", 17}}, {}, true},
      {"shadow_blur", kPositionOnly, {{"mvp_matrx", 8}, {"tex_size", 16}, {"tex", 17}},
       {{"step_size", kUniformVec2}, {"filter_width", kUniformFloat}}, false},
      {"motionblur", kQuadAttributes, {{"rotation_matrix", 5}, {"colorbg_tex", 17}, {"velocity_tex", 18}}, {}, false},
      {"depthoffield_blur", {{"in_position", 0}, {"in_texcoord", 2}}, {{"rotation_matrix", 5}, {"tex0", 17}},
       {{"sampleDist", kUniformFloat}}, false},
      {"depthoffield", kQuadAttributes, {{"rotation_matrix", 5}, {"colorbg_tex", 17}, {"blur_tex", 18}},
       {{"range", kUniformFloat}, {"focus", kUniformFloat}}, false},
      {"bloom_combine", kQuadAttributes,
       {{"rotation_matrix", 8}, {"color0_tex", 17}, {"color1_tex", 18}, {"color2_tex", 19}, {"color3_tex", 20},
        {"colorbg_tex", 21}},
       {}, false},
      {"debug_shading", {{"in_position", 0}, {"in_normal", 1}},
       WithLighting({{"modelMatrix", 1}, {"viewingMatrix", 3}, {"projectionMatrix", 5},
                     {"modelToWorldInverseTranspose3x3", 11}, {"eyePosition", 41}, {"tex0", 17},
                     {"tex_environment", 22}},
                    false),
       {}, false, true},
      {"environment", {{"in_position", 0}, {"in_normal", 1}},
       WithLighting({{"model_matrix", 1}, {"view_matrix", 3}, {"projection_matrix", 5},
                     {"modelToWorldInverseTranspose3x3", 11}, {"eyePosition", 41}, {"tex_environment", 22},
                     {"oldProjectionMatrix", 6}, {"oldViewingMatrix", 4}, {"oldModelMatrix", 2}}),
       {}, true, true},
      {"env_normal", kPositionOnly,
       {{"projectionMatrix", 5}, {"viewingMatrix", 3}, {"modelMatrix", 1}, {"tex0", 17}}, {}, false, true},
      {"debug_transpacy", {{"in_position", 0}, {"in_normal", 2}}, {{"rotation_matrix", 8}, {"tex", 17}}, {}, false},
      {"color", kPositionOnly, {{"rotation_matrix", 8}}, {}, false},
      {"raycasting", kPositionOnly,
       {{"rotation_matrix", 8}, {"back_box", 17}, {"volume", 18}, {"texSize", 15}, {"scene_depth", 19}},
       {{"smokeTime", kUniformFloat},
        {"visibleDensity", kUniformFloat},
        {"smokeLow", kUniformVec3},
        {"smokeHigh", kUniformVec3}},
       false},
      {"smoke_composite", kPositionOnly,
       {{"rotation_matrix", 8}, {"projectionMatrix", 5}, {"back_box", 17}, {"smoke_rays", 20}, {"scene_depth", 19}},
       {{"smokeLow", kUniformVec3}, {"smokeHigh", kUniformVec3}},
       false},
  };
}

}  // namespace

const std::vector<ProgramInterface>& ProgramInterfaces() {
  static const std::vector<ProgramInterface> interfaces = BuildInterfaces();
  return interfaces;
}

const ProgramInterface& ProgramInterfaceOf(const std::string& baseName) {
  for (const ProgramInterface& program : ProgramInterfaces())
    if (program.baseName == baseName) return program;
  PrintError("no program interface named \"", baseName, "\"");
  std::abort();
}

}  // namespace lumivane
