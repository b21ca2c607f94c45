#version 330 core
// The environment-mapped sphere, with both clip positions for the velocity image (left out where
// WITHOUT_VELOCITY is defined).
in vec4 in_position;
in vec3 in_normal;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform mat3 modelToWorldInverseTranspose3x3;
uniform mat4 oldProjectionMatrix;
uniform mat4 oldViewingMatrix;
uniform mat4 oldModelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out float eyeDistance;
#ifndef WITHOUT_VELOCITY
out vec4 currentClip;
out vec4 previousClip;
#endif

void main() {
  vec4 world = model_matrix * in_position;
  vec4 view = view_matrix * world;
  worldPosition = world.xyz;
  worldNormal = modelToWorldInverseTranspose3x3 * in_normal;
  eyeDistance = -view.z;
  gl_Position = projection_matrix * view;
#ifndef WITHOUT_VELOCITY
  currentClip = gl_Position;
  previousClip = oldProjectionMatrix * oldViewingMatrix * oldModelMatrix * in_position;
#endif
}
