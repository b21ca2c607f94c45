#version 330 core
// The see-through copy of the living room. Its only per-vertex stream besides the position
// is the texture coordinate set, which arrives under the name in_normal.
in vec4 in_position;
in vec4 in_normal;

uniform mat4 rotation_matrix;

out vec2 texCoord;
out vec3 eyeRay;

void main() {
  texCoord = in_normal.xy;
  gl_Position = rotation_matrix * in_position;
  // Clip x, y and w: the eye-space point with x and y scaled by the projection's focal length,
  // close enough to eye space for the facet's angle to the eye.
  eyeRay = gl_Position.xyw;
}
