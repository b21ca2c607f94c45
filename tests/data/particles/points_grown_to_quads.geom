#version 330 core
// Each point becomes a camera-facing quad, slightly stretched along its motion: small sparks
// for the burst, larger ones for the emitter's trail and for the youngest particles.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec3 viewVelocity[];
in float ageFraction[];
in float rampCoordinate[];
in float trail[];
in float burstAge[];

uniform mat4 projection_matrix;

out vec2 corner;
out float rampPosition;
out float isTrail;
out float thinning;

const float kSparkSize = 0.02;
const float kTrailSize = 0.05;

void emitCorner(vec4 centre, vec2 offset, vec2 right, vec2 up) {
  corner = offset;
  rampPosition = rampCoordinate[0];
  isTrail = trail[0];
  thinning = burstAge[0];
  gl_Position = projection_matrix * (centre + vec4(right * offset.x + up * offset.y, 0.0, 0.0));
  EmitVertex();
}

void main() {
  vec4 centre = gl_in[0].gl_Position;
  float size = mix(kSparkSize, kTrailSize, trail[0]) * (2.0 - ageFraction[0]);
  vec2 motion = viewVelocity[0].xy;
  float speed = length(motion);
  vec2 along = speed > 1e-4 ? motion / speed : vec2(1.0, 0.0);
  vec2 right = along * size * (1.0 + min(speed, 1.0));
  vec2 up = vec2(-along.y, along.x) * size;
  emitCorner(centre, vec2(-1.0, -1.0), right, up);
  emitCorner(centre, vec2(1.0, -1.0), right, up);
  emitCorner(centre, vec2(-1.0, 1.0), right, up);
  emitCorner(centre, vec2(1.0, 1.0), right, up);
  EndPrimitive();
}
