#pragma once

namespace lumivane {

// What the draw binds to an attribute location (the values of an attribute name map). Every
// attribute is GL_FLOAT, not normalized, tightly packed. Code 3 and codes above 6 bind nothing.
enum AttributeCode : int {
  kAttributePosition = 0,  // 4 components
  kAttributeNormal = 1,    // 3 components, only when the geometry has normals
  kAttributeTexCoord = 2,  // texture-coordinate set 0, 4 components
  kAttributeColour = 4,    // 4 components, only when the geometry has colours
  kAttributeSet1 = 5,      // texture-coordinate set 1: tangents or bone indices
  kAttributeSet2 = 6,      // texture-coordinate set 2: binormals or bone weights
};

// What the renderer writes to a uniform location (the values of a uniform name map). "Camera"
// and "light" are those of the pass being drawn. Code 7 and codes above 41 set nothing.
enum UniformCode : int {
  kUniformIdentity = 0,                 // mat4
  kUniformModel = 1,                    // mat4
  kUniformOldModel = 2,                 // mat4
  kUniformView = 3,                     // mat4; the face's view in a layered cube draw
  kUniformOldView = 4,                  // mat4
  kUniformProjection = 5,               // mat4
  kUniformOldProjection = 6,            // mat4
  kUniformModelViewProjection = 8,      // mat4
  kUniformOldModelViewProjection = 9,   // mat4
  kUniformLightModelViewProjection = 10,  // mat4, from the light's shadow camera
  kUniformNormalMatrix = 11,            // mat3
  kUniformViewportWidth = 12,           // int
  kUniformViewportHeight = 13,          // int
  kUniformLayer = 14,                   // float layer / layer count, in layered draws only
  kUniformVolumeSize = 15,              // vec3 (64, 64, 64)
  kUniformViewportSize = 16,            // ivec2
  kUniformTextureUnit0 = 17,            // int: codes 17 .. 24 are texture units 0 .. 7
  kUniformTextureUnit7 = 24,
  kUniformLightPosition = 25,           // vec3
  kUniformLightAmbient = 26,            // vec4
  kUniformLightDiffuse = 27,            // vec4
  kUniformLightSpecular = 28,           // vec4
  kUniformLightTerm1 = 29,              // float
  kUniformLightTerm2 = 30,              // float
  kUniformLightTerm3 = 31,              // float
  kUniformLightSpecularExponent = 32,   // float
  kUniformMaterialEmissive = 33,        // vec4
  kUniformMaterialAmbient = 34,         // vec4
  kUniformMaterialDiffuse = 35,         // vec4
  kUniformMaterialSpecular = 36,        // vec4
  kUniformMaterialShininess = 37,       // float
  kUniformDeltaTime = 38,               // float
  kUniformBones = 39,                   // mat4[boneCount]
  kUniformOldBones = 40,                // mat4[boneCount]
  kUniformEyePosition = 41,             // vec3
};

}  // namespace lumivane
