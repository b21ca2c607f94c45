#version 330 core
// The half-size smoke brought to the frame's size. Of the four rays around a pixel, those that
// ended about where the pixel's own ray would (at the scene's surface, or where it leaves the
// box) are filtered; where none did, at a silhouette, the pixel takes the ray that ended
// nearest. So the smoke keeps to the edges of solid objects instead of bleeding across them.
uniform sampler2D back_box;
uniform sampler2D smoke_rays;
uniform sampler2D scene_depth;
uniform mat4 rotation_matrix;
uniform mat4 projectionMatrix;

out vec4 out_color;

// Ends within this fraction of the pixel's distance count as the same.
const float kSameEnd = 0.05;

// The distance from the camera along its axis for a window depth.
float viewDistance(float depth) { return projectionMatrix[3][2] / (depth * 2.0 - 1.0 + projectionMatrix[2][2]); }

// Where this pixel's ray leaves the box, as a distance from the camera.
float boxExitDistance() {
  vec4 exit = texture(back_box, gl_FragCoord.xy / vec2(textureSize(scene_depth, 0)));
  if (exit.a < 1e-3) return 1e30;
  return (rotation_matrix * vec4(exit.xyz / exit.a * 2.0 - 1.0, 1.0)).w;
}

void main() {
  float end = min(viewDistance(texelFetch(scene_depth, ivec2(gl_FragCoord.xy), 0).r), boxExitDistance());
  ivec2 last = textureSize(smoke_rays, 0) - 1;
  vec2 between = gl_FragCoord.xy * 0.5 - 0.5;
  ivec2 first = ivec2(floor(between));
  vec2 f = between - vec2(first);
  const ivec2 kCorners[4] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));
  vec4 weights = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
  vec3 matching = vec3(0.0), closest = vec3(0.0);
  float matchingWeight = 0.0, closestGap = 1e30;
  for (int i = 0; i < 4; ++i) {
    vec4 ray = texelFetch(smoke_rays, clamp(first + kCorners[i], ivec2(0), last), 0);
    float gap = abs(ray.a - end);
    if (gap <= kSameEnd * end) {
      matching += ray.rgb * weights[i];
      matchingWeight += weights[i];
    }
    if (gap < closestGap) {
      closestGap = gap;
      closest = ray.rgb;
    }
  }
  // Added onto the frame's colour; its alpha is never read.
  out_color = vec4(matchingWeight > 0.0 ? matching / matchingWeight : closest, 0.0);
}
