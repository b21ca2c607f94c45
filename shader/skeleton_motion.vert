#version 330 core
// The skinned figures: four-bone skinning with this frame's and the previous frame's palette,
// so the velocity image sees the limbs move, not just the camera (no previous palette or
// velocity where WITHOUT_VELOCITY is defined).
in vec4 in_position;
in vec4 in_texCoord;
in vec3 in_normal;
in vec4 in_BoneIndices;
in vec4 in_BoneWeights;

uniform mat4 projectionMatrix;
uniform mat4 viewingMatrix;
uniform mat4 modelMatrix;
uniform mat4 oldProjectionMatrix;
uniform mat4 oldViewingMatrix;
uniform mat4 oldModelMatrix;
uniform mat4 mvlight_matrix;
uniform mat4 Bones[96];
uniform mat4 oldBones[96];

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

// Weighted bone blend; the weights are renormalised because influences beyond the fourth
// were dropped at load time.
mat4 blend(mat4 b0, mat4 b1, mat4 b2, mat4 b3) {
  float total = dot(in_BoneWeights, vec4(1.0));
  if (total <= 0.0) return mat4(1.0);
  return (b0 * in_BoneWeights.x + b1 * in_BoneWeights.y + b2 * in_BoneWeights.z +
          b3 * in_BoneWeights.w) / total;
}

void main() {
  ivec4 bone = ivec4(in_BoneIndices);
  mat4 skin = blend(Bones[bone.x], Bones[bone.y], Bones[bone.z], Bones[bone.w]);
  vec4 position = skin * in_position;

  vec4 world = modelMatrix * position;
  vec4 view = viewingMatrix * world;
  worldPosition = world.xyz;
  worldNormal = mat3(modelMatrix * skin) * in_normal;
  texCoord = in_texCoord.xy;
  lightClip = mvlight_matrix * position;
  eyeDistance = -view.z;
  eyeWorld = -transpose(mat3(viewingMatrix)) * viewingMatrix[3].xyz;
  gl_Position = projectionMatrix * view;
#ifndef WITHOUT_VELOCITY
  currentClip = gl_Position;
  mat4 oldSkin = blend(oldBones[bone.x], oldBones[bone.y], oldBones[bone.z], oldBones[bone.w]);
  previousClip = oldProjectionMatrix * oldViewingMatrix * oldModelMatrix * (oldSkin * in_position);
#endif
}
