#version 330 core
// The scene plus the four blurred particle levels, the wide ones weighted less, tone mapped:
// below the knee the picture stays as it is, above it the sum rolls off toward white instead
// of clipping flat, so a dense cloud keeps its shape and colour.
uniform sampler2D color0_tex;
uniform sampler2D color1_tex;
uniform sampler2D color2_tex;
uniform sampler2D color3_tex;
uniform sampler2D colorbg_tex;

out vec4 out_color;

const vec4 kLevelWeights = vec4(0.9, 0.6, 0.45, 0.35);
const float kKnee = 0.8;

vec3 rollOff(vec3 colour) {
  vec3 over = max(colour - kKnee, 0.0);
  return min(colour, vec3(kKnee)) + (1.0 - kKnee) * (1.0 - exp(-over / (1.0 - kKnee)));
}

void main() {
  vec2 uv = gl_FragCoord.xy / vec2(textureSize(colorbg_tex, 0));
  vec3 glow = texture(color0_tex, uv).rgb * kLevelWeights.x + texture(color1_tex, uv).rgb * kLevelWeights.y +
              texture(color2_tex, uv).rgb * kLevelWeights.z + texture(color3_tex, uv).rgb * kLevelWeights.w;
  out_color = vec4(rollOff(texture(colorbg_tex, uv).rgb + glow), 1.0);
}
