#version 330 core
// Parallax-mapped glass: the texture coordinates are shifted along the view ray by the height
// map, the normal map (or the height map's slope) bends the surface, and a Fresnel rim with a
// sharp highlight makes it read as glass. Alpha carries the eye distance.
in vec3 worldPosition;
in vec3 worldNormal;
in vec3 worldTangent;
in vec3 worldBitangent;
in vec2 texCoord;
in vec4 lightClip;
in float eyeDistance;
in vec3 eyeWorld;

uniform sampler2D tex0;
uniform sampler2D tex_shadow;
uniform sampler2D tex_normalmap;
uniform sampler2D tex_heightmap;
uniform vec4 materialAmbientColor;
uniform vec4 materialDiffuseColor;
uniform vec4 materialSpecularColor;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec4 lightSpecularColor;
uniform vec3 lightPosition;
uniform float specular;

out vec4 out_color;
#ifndef WITHOUT_VELOCITY
in vec4 currentClip;
in vec4 previousClip;
out vec4 out_motionblur;

vec2 screenVelocity() {
  return (currentClip.xy / currentClip.w - previousClip.xy / previousClip.w) * 0.5;
}
#endif

const float kLightFar = 250.0;
const float kParallaxDepth = 0.04;
const vec3 kGlassTint = vec3(0.55, 0.75, 0.85);

bool hasImage(sampler2D image) { return textureSize(image, 0).x > 1; }

float height(vec2 uv) {
  if (hasImage(tex_heightmap)) {
    ivec2 size = textureSize(tex_heightmap, 0);
    return texelFetch(tex_heightmap, ivec2(fract(uv) * vec2(size)), 0).r;
  }
  if (hasImage(tex0)) return dot(texture(tex0, uv).rgb, vec3(0.299, 0.587, 0.114));
  return 0.5 + 0.5 * sin(uv.y * 40.0) * sin(uv.x * 12.0);
}

// Steep parallax: a few layers along the tangent-space view ray, then a linear refinement.
vec2 parallaxCoord(vec2 uv, vec3 viewTangent) {
  const int kLayers = 8;
  vec2 step = viewTangent.xy / max(viewTangent.z, 0.2) * kParallaxDepth / float(kLayers);
  float layer = 1.0;
  float surface = height(uv);
  float previousGap = 0.0;
  for (int i = 0; i < kLayers && surface < layer; ++i) {
    previousGap = layer - surface;
    uv -= step;
    layer -= 1.0 / float(kLayers);
    surface = height(uv);
  }
  float gap = surface - layer;
  float blend = gap / max(gap + previousGap, 1e-4);
  return uv + step * blend;
}

vec3 surfaceNormal(vec2 uv, mat3 tangentToWorld) {
  if (hasImage(tex_normalmap)) return normalize(tangentToWorld * (texture(tex_normalmap, uv).xyz * 2.0 - 1.0));
  vec2 texel = vec2(1.0 / 256.0);
  float dx = height(uv + vec2(texel.x, 0.0)) - height(uv - vec2(texel.x, 0.0));
  float dy = height(uv + vec2(0.0, texel.y)) - height(uv - vec2(0.0, texel.y));
  return normalize(tangentToWorld * vec3(-dx * 2.0, -dy * 2.0, 1.0));
}

// One bilinear fetch: the map has no mipmaps, so llvmpipe filters it faster than four exact
// reads, and the pictures come out the same but for the odd pixel a level or two off.
vec2 shadowMoments(sampler2D map, vec2 uv) { return texture(map, uv).xy; }

float visibility(vec4 clip) {
  if (clip.w <= 0.0) return 1.0;
  vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 1.0;
  vec2 moments = shadowMoments(tex_shadow, uv);
  float margin = moments.x - (1.0 - clip.w / kLightFar) - 0.0005;
  if (margin <= 0.0) return 1.0;
  float variance = max(moments.y - moments.x * moments.x, 0.000002);
  return smoothstep(0.3, 1.0, variance / (variance + margin * margin));
}

void main() {
  vec3 normal = normalize(worldNormal);
  mat3 tangentToWorld = mat3(normalize(worldTangent), normalize(worldBitangent), normal);
  vec3 toEye = normalize(eyeWorld - worldPosition);
  vec2 uv = parallaxCoord(texCoord, transpose(tangentToWorld) * toEye);
  vec3 bent = surfaceNormal(uv, tangentToWorld);

  vec3 toLight = normalize(lightPosition - worldPosition);
  float lit = visibility(lightClip);
  vec3 base = (hasImage(tex0) ? texture(tex0, uv).rgb : materialDiffuseColor.rgb) * kGlassTint;
  vec3 diffuse = lightAmbientColor.rgb * materialAmbientColor.rgb +
                 lightDiffuseColor.rgb * max(dot(bent, toLight), 0.0) * lit;
  float fresnel = pow(1.0 - max(dot(bent, toEye), 0.0), 3.0);
  float highlight = pow(max(dot(bent, normalize(toLight + toEye)), 0.0), max(specular, 1.0) * 8.0);
  vec3 colour = base * diffuse * 0.7 + kGlassTint * (0.3 + fresnel * 0.6) +
                lightSpecularColor.rgb * materialSpecularColor.rgb * highlight * lit;
  out_color = vec4(colour, eyeDistance);
#ifndef WITHOUT_VELOCITY
  out_motionblur = vec4(screenVelocity(), 0.0, 1.0);
#endif
}
