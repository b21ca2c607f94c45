#version 330 core
// A round spark coloured through the transfer ramp by its age and lit by the scene light.
in vec2 corner;
in float rampPosition;
in float isTrail;
in float thinning;

uniform sampler1D tex;
uniform vec4 materialAmbientColor;
uniform vec4 materialDiffuseColor;
uniform vec4 materialSpecularColor;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec4 lightSpecularColor;
uniform vec3 lightPosition;
uniform float specular;

out vec4 out_color;

// A burst spark is faint while the cloud is dense, so that the thousands overlapping at its
// centre glow instead of covering it, and grows to full strength as the cloud thins out.
const float kSparkOpacityGrowth = 0.003;  // per second squared since the burst
const float kSparkOpacityFloor = 0.1;
const float kTrailOpacity = 1.0;

void main() {
  float radius = dot(corner, corner);
  if (radius > 1.0) discard;
  vec4 ramp = texture(tex, rampPosition);
  float falloff = 1.0 - radius;
  float core = pow(falloff, max(specular, 1.0));
  vec3 light = lightAmbientColor.rgb * materialAmbientColor.rgb + lightDiffuseColor.rgb * materialDiffuseColor.rgb;
  vec3 glint = lightSpecularColor.rgb * materialSpecularColor.rgb * core * 0.4;
  float shimmer = 0.85 + 0.15 * sin(dot(lightPosition, vec3(1.0)) + rampPosition * 20.0);
  // The ramp's own alpha (0.1) is the share of a spark; lifted to the two kinds' opacities.
  float spark = clamp(kSparkOpacityGrowth * thinning * thinning, kSparkOpacityFloor, 1.0);
  float opacity = ramp.a * 10.0 * mix(spark, kTrailOpacity, isTrail) * falloff;
  out_color = vec4(ramp.rgb * light * 1.5 * shimmer + glint, clamp(opacity, 0.0, 1.0));
}
