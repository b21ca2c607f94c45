#version 330 core
// One direction of the bloom blur: a five-tap binomial kernel whose taps lie whole steps of
// offset apart, so the nearest-filtered full-size level is read without gaps (offset is the
// step, in texture units). Source and target have the same size, so the pixel position is the
// texture position.
uniform sampler2D tex0;
uniform vec2 offset;

out vec4 out_color;

const float kWeights[3] = float[](0.375, 0.25, 0.0625);

void main() {
  vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex0, 0));
  vec4 sum = texture(tex0, uv) * kWeights[0];
  for (int i = 1; i < 3; ++i) {
    sum += texture(tex0, uv + offset * float(i)) * kWeights[i];
    sum += texture(tex0, uv - offset * float(i)) * kWeights[i];
  }
  out_color = sum;
}
