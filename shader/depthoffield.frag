#version 330 core
// Sharp where the eye distance (alpha of the scene) is near focus, fully blurred at range
// units away from it. Empty background carries distance 0 and so counts as out of focus.
// The quad covers both targets texel for texel: exact texel reads, no filtering.
in vec2 texCoord;

uniform sampler2D colorbg_tex;
uniform sampler2D blur_tex;
uniform float range;
uniform float focus;

out vec4 out_color;

void main() {
  ivec2 size = textureSize(colorbg_tex, 0);
  ivec2 texel = clamp(ivec2(texCoord * vec2(size)), ivec2(0), size - 1);
  vec4 sharp = texelFetch(colorbg_tex, texel, 0);
  vec3 blurred = texelFetch(blur_tex, texel, 0).rgb;
  float amount = smoothstep(0.0, 1.0, abs(sharp.a - focus) / max(range, 1e-4));
  out_color = vec4(mix(sharp.rgb, blurred, amount), 1.0);
}
