#version 330 core
// Front-to-back ray marching from the box's front face to its back face, or to the scene's
// surface where that comes first, through the density volume. Each sample is lit by a short
// march toward the room's light, so the plume shades itself; the result is premultiplied and
// added onto the frame, so only light shows: the smoke's colour is the light it scatters. The
// rays are cast at half the frame's size; each writes, besides its light, how far from the
// camera it ended, for the composite that brings them to the frame's size.
in vec3 volumeCoord;
in vec4 clipPosition;

uniform sampler2D back_box;
uniform sampler3D volume;
uniform vec3 texSize;
// The frame's depth where the rays are cast, and the box's projection × view × model: a ray ends
// at the first scene surface it meets inside the box.
uniform sampler2D scene_depth;
uniform mat4 rotation_matrix;
// Seconds of demo time: the fine billows drift up the plume with it.
uniform float smokeTime;
// Nothing at or below this density shows, whatever the billows add; outside the box from
// smokeLow to smokeHigh (volume coordinates) no fetch reads a cell above it.
uniform float visibleDensity;
uniform vec3 smokeLow;
uniform vec3 smokeHigh;

out vec4 out_color;

// The room's light stands high above the box, a little toward +x and +z.
const vec3 kToLight = vec3(0.455, 0.875, 0.163);
// The billows raise a density by at most this factor.
const float kErosion = 1.5;
// The solver leaves a thin haze everywhere; below it the smoke stays clear, which gives the
// plume its edges (set in main: the highest density that does not show, raised by the billows).
float haze;
const float kHazeFade = 30.0;
const float kCore = 220.0;
// Extinction per density unit over one volume length.
const float kExtinction = 0.22;
const int kLightSteps = 3;
const float kLightStep = 0.065;
// Shadows darker than the smoke's own extinction would cast: the side away from the light and
// the inside of each billow go dark, which gives the plume its form.
const float kShadowing = 4.5;
const int kMaxSteps = 96;
const float kOpaque = 0.97;

// Orange signal smoke: warm amber where the light falls on it, a dim plum in its own shadow, and
// the dense, fresh smoke at the emitters brighter and yellower.
const vec3 kLitColour = vec3(1.0, 0.50, 0.16);
const vec3 kShadowColour = vec3(0.09, 0.015, 0.05);
const vec3 kHotColour = vec3(0.4, 0.3, 0.06);
const float kHotFrom = 60.0;
const float kHotFull = 300.0;
// How the billows drift, in volume lengths per second: up and along the plume's lean.
const vec3 kDrift = vec3(0.012, 0.035, 0.0);

// Two octaves of a smooth periodic pattern, -1 to 1, for the billows the coarse grid cannot
// hold; the second octave turns slowly so that the billows change as they rise.
float billows(vec3 p) {
  vec3 q = (p - kDrift * smokeTime) * 21.0;
  float n = dot(sin(q), cos(q.zxy));
  float turn = 0.15 * smokeTime;
  q = mat3(0.8, 0.6, 0.0, -0.48, 0.64, 0.6, 0.36, -0.48, 0.8) * q * 2.37 + vec3(0.0, turn, -turn);
  n += 0.5 * dot(sin(q), cos(q.zxy));
  return n / 4.5;
}

// The volume repeats at its faces; samples stay half a cell inside them so that the smoke at
// one face does not bleed into the opposite one.
vec3 insideLow, insideHigh;

float density(vec3 p) { return texture(volume, clamp(p, insideLow, insideHigh)).r; }

float clearedHaze(float density) { return density * smoothstep(haze, haze + kHazeFade, density); }

// The density that shows: the thin haze is cleared and the plume's thinner parts eroded by the
// billows, which leaves soft, broken edges and a solid core.
float smoke(vec3 p) {
  float raw = density(p);
  if (raw * (1.0 + kErosion) <= haze) return 0.0;  // most of the box: skip the billows
  return clearedHaze(raw * (1.0 + kErosion * billows(p) * (1.0 - smoothstep(haze, kCore, raw))));
}

// How much of the light reaches p through the smoke between p and the light; the shadow is
// soft anyway, so it does without the billows.
float lightTransmittance(vec3 p) {
  float depth = 0.0;
  for (int i = 1; i <= kLightSteps; ++i) depth += clearedHaze(density(p + kToLight * (kLightStep * float(i))));
  return exp(-depth * kExtinction * kLightStep * kShadowing);
}

// The frame's depth where this ray stands for two by two pixels: the nearest of theirs or the
// farthest, alternating like a chessboard, so that on either side of a silhouette a pixel finds
// a ray nearby that ended where its own would.
float sceneDepth() {
  ivec2 ray = ivec2(gl_FragCoord.xy), first = ray * 2;
  vec4 depths = vec4(texelFetch(scene_depth, first, 0).r, texelFetch(scene_depth, first + ivec2(1, 0), 0).r,
                     texelFetch(scene_depth, first + ivec2(0, 1), 0).r, texelFetch(scene_depth, first + ivec2(1, 1), 0).r);
  float nearest = min(min(depths.x, depths.y), min(depths.z, depths.w));
  float farthest = max(max(depths.x, depths.y), max(depths.z, depths.w));
  return (ray.x + ray.y) % 2 == 0 ? nearest : farthest;
}

// How far along the ray (in units of `direction`, from `start`, both in volume coordinates) the
// scene's surface lies: the clip position is linear along the ray, so its depth is solved for
// in clip space.
float sceneDistance(vec3 start, vec3 direction) {
  float surface = sceneDepth() * 2.0 - 1.0;
  vec4 atStart = rotation_matrix * vec4(start * 2.0 - 1.0, 1.0);
  vec4 perUnit = rotation_matrix * vec4(direction * 2.0, 0.0);
  float approach = perUnit.z - surface * perUnit.w;
  if (approach <= 0.0) return 1e30;  // the ray never reaches that depth
  return max((surface * atStart.w - atStart.z) / approach, 0.0);
}

// The stretch of the ray (in units of `direction`, from `start`) inside the smoke's box; the
// first value exceeds the second where the ray misses it.
vec2 smokeInterval(vec3 start, vec3 direction) {
  vec3 across = mix(direction, vec3(1e-8), lessThan(abs(direction), vec3(1e-8)));
  vec3 toLow = (smokeLow - start) / across, toHigh = (smokeHigh - start) / across;
  vec3 enter = min(toLow, toHigh), leave = max(toLow, toHigh);
  return vec2(max(max(enter.x, enter.y), enter.z), min(min(leave.x, leave.y), leave.z));
}

// Interleaved gradient noise: a per-pixel start offset that turns step banding into fine grain.
float jitter() { return fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))); }

void main() {
  insideLow = 0.5 / vec3(textureSize(volume, 0));
  insideHigh = 1.0 - insideLow;
  haze = visibleDensity * (1.0 + kErosion);
  vec2 screen = clipPosition.xy / clipPosition.w * 0.5 + 0.5;
  vec4 exit = texture(back_box, screen);
  // At the box's silhouette the filtered texel mixes the exit point with the empty clear
  // colour; dividing by the coverage restores the exit point.
  if (exit.a < 1e-3) discard;
  vec3 path = exit.xyz / exit.a - volumeCoord;
  float pathLength = length(path);
  // One sample per cell of the volume where there is smoke, every other cell where there is none.
  float cellsPerUnit = texSize.x * 0.5;
  int steps = clamp(int(ceil(pathLength * cellsPerUnit)), 1, kMaxSteps);
  float stepLength = pathLength / float(steps);
  vec3 direction = path / pathLength;
  vec2 smokeSpan = smokeInterval(volumeCoord, direction);
  if (smokeSpan.x >= smokeSpan.y) discard;
  float rayEnd = min(pathLength, sceneDistance(volumeCoord, direction));
  float marchEnd = min(rayEnd, smokeSpan.y);
  // The march starts at the smoke's box on the ray's own samples, an even number of steps on:
  // every sample before it is empty, and an empty sample skips the next.
  float t = stepLength * jitter();
  if (smokeSpan.x > t) t += 2.0 * stepLength * floor((smokeSpan.x - t) / (2.0 * stepLength));
  vec3 colour = vec3(0.0);
  float transmittance = 1.0;
  for (; t < marchEnd; t += stepLength) {
    vec3 p = volumeCoord + direction * t;
    float density = smoke(p);
    if (density <= 0.0) {
      t += stepLength;
      continue;
    }
    float alpha = 1.0 - exp(-density * kExtinction * min(stepLength, rayEnd - t));
    float lit = lightTransmittance(p);
    vec3 light = mix(kShadowColour, kLitColour, lit) + kHotColour * smoothstep(kHotFrom, kHotFull, density);
    colour += transmittance * alpha * light;
    transmittance *= 1.0 - alpha;
    if (transmittance < 1.0 - kOpaque) break;
  }
  // The distance from the camera along its axis is the clip position's w.
  float endDistance = (rotation_matrix * vec4((volumeCoord + direction * rayEnd) * 2.0 - 1.0, 1.0)).w;
  out_color = vec4(colour, endDistance);
}
