#version 330 core
// Cut before its main: it compiles, but the program does not link.
out vec4 out_color;
