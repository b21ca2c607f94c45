#version 330 core
// The half-size smoke brought to the frame's size. Each of the four rays around a pixel counts
// where it ended about where the pixel's own ray does (at the scene's surface, or at the box's
// far side when the surface lies behind it); those are filtered, and where none did, at a
// silhouette, the pixel takes the ray that ended nearest. So the smoke keeps to the edges of
// solid objects instead of bleeding across them.
uniform sampler2D back_box;
uniform sampler2D smoke_rays;
uniform sampler2D ray_depth;
uniform sampler2D scene_depth;
uniform mat4 rotation_matrix;
uniform mat4 projectionMatrix;

out vec4 out_color;

// Ends within this fraction of the pixel's distance count as the same.
const float kSameEnd = 0.05;

// The distance from the camera along its axis for a window depth.
float viewDistance(float depth) { return projectionMatrix[3][2] / (depth * 2.0 - 1.0 + projectionMatrix[2][2]); }

// How far this pixel's ray runs through the box before it leaves it.
float boxExitDistance() {
  vec4 exit = texture(back_box, gl_FragCoord.xy / vec2(textureSize(scene_depth, 0)));
  if (exit.a < 1e-3) return 1e30;
  return (rotation_matrix * vec4(exit.xyz / exit.a * 2.0 - 1.0, 1.0)).w;
}

void main() {
  float boxExit = boxExitDistance();
  float here = min(viewDistance(texelFetch(scene_depth, ivec2(gl_FragCoord.xy), 0).r), boxExit);
  ivec2 last = textureSize(smoke_rays, 0) - 1;
  vec2 between = gl_FragCoord.xy * 0.5 - 0.5;
  ivec2 first = ivec2(floor(between));
  vec2 f = between - vec2(first);
  const ivec2 kCorners[4] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));
  vec4 weights = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
  vec4 matching = vec4(0.0), closest = vec4(0.0);
  float matchingWeight = 0.0, closestGap = 1e30;
  for (int i = 0; i < 4; ++i) {
    ivec2 ray = clamp(first + kCorners[i], ivec2(0), last);
    vec4 smoke = texelFetch(smoke_rays, ray, 0);
    float gap = abs(min(viewDistance(texelFetch(ray_depth, ray, 0).r), boxExit) - here);
    if (gap <= kSameEnd * here) {
      matching += smoke * weights[i];
      matchingWeight += weights[i];
    }
    if (gap < closestGap) {
      closestGap = gap;
      closest = smoke;
    }
  }
  out_color = matchingWeight > 0.0 ? matching / matchingWeight : closest;
}
