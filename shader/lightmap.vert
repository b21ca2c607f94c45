#version 330 core
// Static surfaces of both rooms and the video screen (the skinned figures share the fragment
// stage): world-space lighting inputs, the light-space position for the shadow map and both
// clip positions for the velocity image (left out where WITHOUT_VELOCITY is defined).
in vec4 in_position;
in vec4 in_texCoord;
in vec3 in_normal;

uniform mat4 projectionMatrix;
uniform mat4 viewingMatrix;
uniform mat4 modelMatrix;
uniform mat4 mvlight_matrix;
uniform mat4 oldProjectionMatrix;
uniform mat4 oldViewingMatrix;
uniform mat4 oldModelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
out vec4 lightClip;
#ifndef WITHOUT_VELOCITY
out vec4 currentClip;
out vec4 previousClip;
#endif
out float eyeDistance;
out vec3 eyeWorld;

void main() {
  vec4 world = modelMatrix * in_position;
  vec4 view = viewingMatrix * world;
  worldPosition = world.xyz;
  worldNormal = transpose(inverse(mat3(modelMatrix))) * in_normal;
  texCoord = in_texCoord.xy;
  lightClip = mvlight_matrix * in_position;
  eyeDistance = -view.z;
  eyeWorld = -transpose(mat3(viewingMatrix)) * viewingMatrix[3].xyz;
  gl_Position = projectionMatrix * view;
#ifndef WITHOUT_VELOCITY
  currentClip = gl_Position;
  previousClip = oldProjectionMatrix * oldViewingMatrix * oldModelMatrix * in_position;
#endif
}
