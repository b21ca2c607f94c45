#version 330 core
// The glass: a tangent frame for parallax mapping. Model meshes carry binormals in the
// stream named in_tangent and tangents in in_binormal, so they are read crosswise here.
in vec4 in_position;
in vec4 in_texCoord;
in vec3 in_normal;
in vec4 in_tangent;
in vec4 in_binormal;

uniform mat4 projectionMatrix;
uniform mat4 viewingMatrix;
uniform mat4 modelMatrix;
uniform mat4 mvlight_matrix;
uniform mat4 oldProjectionMatrix;
uniform mat4 oldViewingMatrix;
uniform mat4 oldModelMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 worldTangent;
out vec3 worldBitangent;
out vec2 texCoord;
out vec4 lightClip;
out float eyeDistance;
out vec3 eyeWorld;
#ifndef WITHOUT_VELOCITY
out vec4 currentClip;
out vec4 previousClip;
#endif

// A mesh without tangent layers gets a frame built around its normal.
void tangentFrame(vec3 normal, out vec3 tangent, out vec3 bitangent) {
  tangent = in_binormal.xyz;
  bitangent = in_tangent.xyz;
  if (dot(tangent, tangent) < 1e-8 || dot(bitangent, bitangent) < 1e-8) {
    vec3 helper = abs(normal.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    tangent = normalize(cross(helper, normal));
    bitangent = cross(normal, tangent);
  }
}

void main() {
  vec4 world = modelMatrix * in_position;
  vec4 view = viewingMatrix * world;
  mat3 normalMatrix = transpose(inverse(mat3(modelMatrix)));
  vec3 tangent;
  vec3 bitangent;
  tangentFrame(in_normal, tangent, bitangent);
  worldPosition = world.xyz;
  worldNormal = normalMatrix * in_normal;
  worldTangent = mat3(modelMatrix) * tangent;
  worldBitangent = mat3(modelMatrix) * bitangent;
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
