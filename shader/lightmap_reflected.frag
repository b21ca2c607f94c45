#version 330 core
// The light map's diffuse surface without what its small, curved reflection on the sphere cannot
// show: no shadow, no highlight, no velocity. Alpha carries the eye distance, as in the scene.
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
in float eyeDistance;

uniform sampler2D tex0;
uniform sampler2D light_tex;
uniform vec4 materialAmbientColor;
uniform vec4 materialDiffuseColor;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec3 lightPosition;

out vec4 out_color;

bool hasImage(sampler2D image) { return textureSize(image, 0).x > 1; }

void main() {
  vec3 albedo = hasImage(tex0) ? texture(tex0, texCoord).rgb : materialDiffuseColor.rgb;
  vec3 toLight = normalize(lightPosition - worldPosition);
  float diffuse = max(dot(normalize(worldNormal), toLight), 0.0);
  vec3 direct = lightAmbientColor.rgb * materialAmbientColor.rgb + lightDiffuseColor.rgb * diffuse;
  vec3 irradiance = hasImage(light_tex) ? texture(light_tex, texCoord).rgb * (0.55 + 0.6 * direct)
                                        : direct + 0.25 * lightAmbientColor.rgb;
  out_color = vec4(albedo * irradiance, eyeDistance);
}
