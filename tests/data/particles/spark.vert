#version 330 core
// The sparks as the rasterizer drew them before the compute runtime's threads took them over: the
// reference their drawing is tested against.
// The particle step builds every spark's sprite: one triangle around the spark's quad, whose
// corners arrive in clip space, each with its spark's values and its own number.
in vec4 in_position;
in vec4 in_spark;  // ramp position, 1 for the emitter's trail or 0 for the burst, seconds since the burst, corner number

out vec2 corner;
out float rampPosition;
out float isTrail;
out float thinning;

// The quad runs from -1 to 1; the triangle's corners are (-1, -1), (3, -1) and (-1, 3).
void main() {
  int number = int(in_spark.w);
  corner = vec2(number == 1 ? 3.0 : -1.0, number == 2 ? 3.0 : -1.0);
  rampPosition = in_spark.x;
  isTrail = in_spark.y;
  thinning = in_spark.z;
  gl_Position = in_position;
}
