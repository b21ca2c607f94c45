#version 330 core
// Writes the scene depth and a black, empty colour: the particles are then depth-tested
// against the scene, and only they end up in the bloom target. The target and the scene's
// depth have the same size: one exact texel read a pixel, no filtering.
uniform sampler2D colorbg_tex;

out vec4 out_color;

void main() {
  ivec2 last = textureSize(colorbg_tex, 0) - 1;
  gl_FragDepth = texelFetch(colorbg_tex, clamp(ivec2(gl_FragCoord.xy), ivec2(0), last), 0).r;
  out_color = vec4(0.0);
}
