#version 330 core
// Diffuse texture times the baked light map, darkened where the variance shadow map says the
// light is blocked, plus a Blinn-Phong highlight. Alpha carries the eye distance for the
// depth of field; the second output is the screen-space velocity for motion blur (none where
// WITHOUT_VELOCITY is defined, for targets without a velocity image).
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
in vec4 lightClip;
in float eyeDistance;
in vec3 eyeWorld;

uniform sampler2D tex0;
uniform sampler2D shadow_tex;
uniform sampler2D light_tex;
uniform vec4 materialAmbientColor;
uniform vec4 materialDiffuseColor;
uniform vec4 materialSpecularColor;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec4 lightSpecularColor;
uniform vec3 lightPosition;
uniform float specular;

out vec4 out_color;

const float kLightFar = 250.0;

bool hasImage(sampler2D image) { return textureSize(image, 0).x > 1; }

// Chebyshev's upper bound on the lit fraction, with the light-bleeding tail cut off.
// One bilinear fetch: the map has no mipmaps, so llvmpipe filters it faster than four exact
// reads, and the pictures come out the same but for the odd pixel a level or two off.
vec2 shadowMoments(sampler2D map, vec2 uv) { return texture(map, uv).xy; }

float visibility(vec4 clip) {
  if (clip.w <= 0.0) return 1.0;
  vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 1.0;
  vec2 moments = shadowMoments(shadow_tex, uv);
  float closeness = 1.0 - clip.w / kLightFar;
  float margin = moments.x - closeness - 0.0005;
  if (margin <= 0.0) return 1.0;
  float variance = max(moments.y - moments.x * moments.x, 0.000002);
  float bound = variance / (variance + margin * margin);
  return smoothstep(0.3, 1.0, bound);
}

#ifndef WITHOUT_VELOCITY
in vec4 currentClip;
in vec4 previousClip;
out vec4 out_motionblur;

vec2 screenVelocity() {
  return (currentClip.xy / currentClip.w - previousClip.xy / previousClip.w) * 0.5;
}
#endif

void main() {
  vec3 albedo = hasImage(tex0) ? texture(tex0, texCoord).rgb : materialDiffuseColor.rgb;
  vec3 normal = normalize(worldNormal);
  vec3 toLight = normalize(lightPosition - worldPosition);
  vec3 toEye = normalize(eyeWorld - worldPosition);
  float lit = visibility(lightClip);
  float diffuse = max(dot(normal, toLight), 0.0);

  vec3 direct = lightAmbientColor.rgb * materialAmbientColor.rgb + lightDiffuseColor.rgb * diffuse * lit;
  vec3 irradiance = hasImage(light_tex) ? texture(light_tex, texCoord).rgb * (0.55 + 0.6 * direct)
                                        : direct + 0.25 * lightAmbientColor.rgb;
  float highlight = pow(max(dot(normal, normalize(toLight + toEye)), 0.0), max(specular, 1.0) * 4.0);
  vec3 shine = lightSpecularColor.rgb * materialSpecularColor.rgb * highlight * lit * 0.35;

  out_color = vec4(albedo * irradiance + shine, eyeDistance);
#ifndef WITHOUT_VELOCITY
  out_motionblur = vec4(screenVelocity(), 0.0, 1.0);
#endif
}
