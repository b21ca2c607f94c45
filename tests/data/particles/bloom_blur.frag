#version 330 core
// The bloom blur of one level: a 5 x 5 binomial kernel whose taps lie whole steps of offset
// apart along each axis (offset is the step, in texture units), so the nearest-filtered
// full-size level is read without gaps. Both directions in one pass: the kernel is separable,
// and a tiny pass costs a tiling rasterizer far more than the taps it saves. Source and target
// have the same size, so the pixel position is the texture position.
uniform sampler2D tex0;
uniform vec2 offset;

out vec4 out_color;

const float kWeights[3] = float[](0.375, 0.25, 0.0625);

vec4 row(vec2 uv) {
  vec4 sum = texture(tex0, uv) * kWeights[0];
  for (int i = 1; i < 3; ++i) {
    sum += texture(tex0, uv + vec2(offset.x * float(i), 0.0)) * kWeights[i];
    sum += texture(tex0, uv - vec2(offset.x * float(i), 0.0)) * kWeights[i];
  }
  return sum;
}

void main() {
  vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex0, 0));
  vec4 sum = row(uv) * kWeights[0];
  for (int j = 1; j < 3; ++j) {
    sum += row(uv + vec2(0.0, offset.y * float(j))) * kWeights[j];
    sum += row(uv - vec2(0.0, offset.y * float(j))) * kWeights[j];
  }
  out_color = sum;
}
