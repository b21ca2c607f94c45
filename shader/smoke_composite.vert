#version 330 core
// Front faces of the smoke box, tested against the frame's depth: no pixel behind a solid
// surface takes smoke.
in vec4 in_position;

uniform mat4 rotation_matrix;

void main() { gl_Position = rotation_matrix * in_position; }
