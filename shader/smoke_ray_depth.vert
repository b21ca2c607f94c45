#version 330 core
// Full-target quad of the half-size depth the smoke's rays end on.
in vec4 in_position;

uniform mat4 rotation_matrix;

void main() { gl_Position = rotation_matrix * in_position; }
