#version 330 core
// Full-target quad of one bloom blur pass, as the rasterizer drew them before the compute
// runtime made the glow: the reference its levels are compared against.
in vec4 in_position;
in vec4 in_texCoord;

uniform mat4 rotation_matrix;

void main() { gl_Position = rotation_matrix * in_position; }
