#version 330 core
uniform float deltaTime;
uniform vec3 volumeSize, eyePosition;
uniform mat4 Bones[3], oldBones[3];
out vec4 out_color;
void main() {
  vec4 sum = vec4(deltaTime) + vec4(volumeSize + eyePosition, 0.0);
  for (int i = 0; i < 3; ++i) sum += Bones[i][3] + oldBones[i][3];
  out_color = sum;
}
