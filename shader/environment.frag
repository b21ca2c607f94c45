#version 330 core
// Polished chrome: the room reflected from the sphere's own position, tinted by the material,
// with a Fresnel rise towards the rim and the light's highlight on top.
in vec3 worldPosition;
in vec3 worldNormal;
in float eyeDistance;

uniform samplerCube tex_environment;
uniform vec3 eyePosition;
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

void main() {
  vec3 normal = normalize(worldNormal);
  vec3 toEye = normalize(eyePosition - worldPosition);
  vec3 toLight = normalize(lightPosition - worldPosition);
  vec3 reflected = texture(tex_environment, reflect(-toEye, normal)).rgb;
  float fresnel = 0.55 + 0.45 * pow(1.0 - max(dot(normal, toEye), 0.0), 4.0);
  vec3 diffuse = materialDiffuseColor.rgb * (lightAmbientColor.rgb * materialAmbientColor.rgb +
                                             lightDiffuseColor.rgb * max(dot(normal, toLight), 0.0));
  float highlight = pow(max(dot(normal, normalize(toLight + toEye)), 0.0), max(specular, 1.0) * 6.0);
  vec3 colour = mix(diffuse * 0.3, reflected, fresnel) +
                lightSpecularColor.rgb * materialSpecularColor.rgb * highlight;
  out_color = vec4(colour, eyeDistance);
#ifndef WITHOUT_VELOCITY
  out_motionblur = vec4(screenVelocity(), 0.0, 1.0);
#endif
}
