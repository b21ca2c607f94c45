#version 330 core
// The static surfaces of scene 2 as the sphere's cube faces see them: the world-space inputs of
// the light map's diffuse lighting, nothing for shadows or velocity.
in vec4 in_position;
in vec4 in_texCoord;
in vec3 in_normal;

uniform mat4 projectionMatrix;
uniform mat4 viewingMatrix;
uniform mat4 modelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
out float eyeDistance;

void main() {
  vec4 world = modelMatrix * in_position;
  vec4 view = viewingMatrix * world;
  worldPosition = world.xyz;
  worldNormal = transpose(inverse(mat3(modelMatrix))) * in_normal;
  texCoord = in_texCoord.xy;
  eyeDistance = -view.z;
  gl_Position = projectionMatrix * view;
}
