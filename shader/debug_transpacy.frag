#version 330 core
// A glass copy of the room: a faint cool veil where a face looks at the eye, a pale sheen that
// grows towards grazing angles (Schlick's Fresnel term), a glint of the ceiling lamps and the
// glass texture's quilted pattern. It is blended by its colour, so the colour is its
// opacity as well; alpha 0 leaves the scene's eye distance intact.
in vec2 texCoord;
in vec3 eyeRay;

uniform sampler2D tex;

out vec4 out_color;

const vec3 kTint = vec3(0.72, 0.86, 1.0);
const float kClear = 0.14;
const float kPattern = 3.0;   // the texture's own contrast is only a few percent
const float kSheen = 0.45;
const float kGlint = 0.45;

void main() {
  vec3 facet = normalize(cross(dFdx(eyeRay), dFdy(eyeRay)));
  vec3 sight = normalize(eyeRay);
  float facing = abs(dot(facet, sight));
  float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
  // Faces whose mirror image is the ceiling, such as table tops seen from above, catch the lamps.
  float glint = smoothstep(0.55, 0.95, reflect(sight, facet).y);
  float pattern = textureSize(tex, 0).x > 1 ? dot(texture(tex, texCoord).rgb, vec3(0.333)) - 0.86 : 0.0;
  float fade = clamp(1.4 - eyeRay.z / 30.0, 0.25, 1.0);
  float opacity = (kClear + kPattern * pattern + kSheen * fresnel + kGlint * glint) * fade;
  out_color = vec4(kTint * clamp(opacity, 0.0, 0.8), 0.0);
}
