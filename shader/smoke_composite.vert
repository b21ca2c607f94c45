#version 330 core
// Front faces of the part of the smoke box where the rays can meet visible smoke (smokeLow to
// smokeHigh, volume coordinates), tested against the frame's depth: nothing outside it or
// behind a solid surface takes smoke.
in vec4 in_position;

uniform mat4 rotation_matrix;
uniform vec3 smokeLow;
uniform vec3 smokeHigh;

void main() {
  vec3 volumeCoord = mix(smokeLow, smokeHigh, in_position.xyz * 0.5 + 0.5);
  gl_Position = rotation_matrix * vec4(volumeCoord * 2.0 - 1.0, 1.0);
}
