#version 330 core
// Colour and velocity images; only colour where ONE_OUTPUT is defined.
out vec4 out_color;
#ifndef ONE_OUTPUT
out vec4 out_motionblur;
#endif

void main() {
  out_color = vec4(1.0);
#ifndef ONE_OUTPUT
  out_motionblur = vec4(0.5);
#endif
}
