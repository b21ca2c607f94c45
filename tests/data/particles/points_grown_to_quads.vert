#version 330 core
// Particles arrive as points: position with age in w, velocity with lifetime in w.
in vec4 in_position;
in vec4 in_velocity;

uniform mat4 model_matrix;
uniform mat4 view_matrix;

out vec3 viewVelocity;
out float ageFraction;
out float rampCoordinate;
out float trail;
out float burstAge;

// Where the first burst starts: the emitter's base point.
const vec3 kBurstCentre = vec3(-0.418, 0.2845, -6.458);
// A particle's own age stops at its lifetime a tenth of a second after its birth; the burst's
// sparks go through the colour ramp over the seconds since the burst instead, so the cloud
// changes colour as it spreads.
const float kBurstColourSeconds = 36.0;

void main() {
  mat4 modelView = view_matrix * model_matrix;
  gl_Position = modelView * vec4(in_position.xyz, 1.0);
  viewVelocity = mat3(modelView) * in_velocity.xyz;
  ageFraction = clamp(in_position.w / max(in_velocity.w, 1e-4), 0.0, 1.0);
  // The moving emitter sprays sideways only; the first burst flies in every direction.
  trail = in_velocity.y == 0.0 ? 1.0 : 0.0;
  // A burst particle flies straight out from the centre: its distance over its speed is the
  // time since the burst, which says how far the cloud has thinned.
  burstAge = length(in_position.xyz - kBurstCentre) / max(length(in_velocity.xyz), 0.05);
  rampCoordinate = mix(clamp(burstAge / kBurstColourSeconds, 0.0, 1.0), ageFraction, trail);
}
