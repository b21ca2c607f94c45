#include "particles/ParticleSprites.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "compute/HelperTeam.h"

namespace lumivane {

namespace {

// Where the first burst starts: the emitter's base point.
constexpr Vec3 kBurstCentre(-0.418f, 0.2845f, -6.458f);
// A particle's own age stops at its lifetime a tenth of a second after its birth; the burst's
// sparks go through the colour ramp over the seconds since the burst instead, so the cloud
// changes colour as it spreads.
constexpr float kBurstColourSeconds = 36.0f;
constexpr float kSparkSize = 0.02f;
constexpr float kTrailSize = 0.05f;
// Enough sprites a chunk that a helper's wake-up is worth it.
constexpr std::uint32_t kSpritesPerChunk = 8192;

constexpr float kCornerOffsets[ParticleSprites::kCornersPerSprite][2] = {{-1, -1}, {3, -1}, {-1, 3}};

float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// Exact at t = 0 and t = 1.
float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

Vec3 RotatedBy(const Mat4& m, const Vec3& v) {
  return m[0].xyz() * v.x + m[1].xyz() * v.y + m[2].xyz() * v.z;
}

// One particle's corners, with the arithmetic of the geometry program the sprites replace.
void BuildSprite(const Mat4& modelView, const Mat4& projection, const float4& p, const float4& v,
                 float4* clip, float4* values) {
  const Vec3 position(p.x, p.y, p.z);
  const Vec3 velocity(v.x, v.y, v.z);
  const Vec4 centre = modelView * Vec4(position, 1.0f);
  const Vec3 viewVelocity = RotatedBy(modelView, velocity);
  const float ageFraction = Clamp01(p.w / std::max(v.w, 1e-4f));
  // The moving emitter sprays sideways only; the first burst flies in every direction.
  const float trail = v.y == 0.0f ? 1.0f : 0.0f;
  // A burst particle flies straight out from the centre: its distance over its speed is the
  // time since the burst, which says how far the cloud has thinned.
  const float burstAge = length(position - kBurstCentre) / std::max(length(velocity), 0.05f);
  const float ramp = Mix(Clamp01(burstAge / kBurstColourSeconds), ageFraction, trail);

  // Small sparks for the burst, larger ones for the emitter's trail and for the youngest.
  const float size = Mix(kSparkSize, kTrailSize, trail) * (2.0f - ageFraction);
  const float speed = std::sqrt(viewVelocity.x * viewVelocity.x + viewVelocity.y * viewVelocity.y);
  const Vec2 along = speed > 1e-4f ? Vec2(viewVelocity.x / speed, viewVelocity.y / speed) : Vec2(1, 0);
  const float stretch = 1.0f + std::min(speed, 1.0f);
  const Vec2 right((along.x * size) * stretch, (along.y * size) * stretch);
  const Vec2 up(-along.y * size, along.x * size);
  for (std::uint32_t k = 0; k < ParticleSprites::kCornersPerSprite; ++k) {
    const float ox = kCornerOffsets[k][0], oy = kCornerOffsets[k][1];
    const Vec4 corner(centre.x + (right.x * ox + up.x * oy), centre.y + (right.y * ox + up.y * oy), centre.z,
                      centre.w);
    const Vec4 c = projection * corner;
    clip[k] = make_float4(c.x, c.y, c.z, c.w);
    values[k] = make_float4(ramp, trail, burstAge, static_cast<float>(k));
  }
}

}  // namespace

ParticleSprites::ParticleSprites(std::uint32_t spriteCount_)
    : spriteCount(spriteCount_),
      clipCorners(std::size_t{spriteCount_} * kCornersPerSprite),
      sparkValues(std::size_t{spriteCount_} * kCornersPerSprite) {}

void ParticleSprites::Begin(const Mat4& modelView, const Mat4& projection) {
  modelView_ = modelView;
  projection_ = projection;
}

void ParticleSprites::Build(const float4* positions, const float4* velocities, const unsigned int* drawOrder) {
  float4* clip = clipCorners.data();
  float4* values = sparkValues.data();
  const std::uint32_t chunks = (spriteCount + kSpritesPerChunk - 1) / kSpritesPerChunk;
  HelperTeam::Shared().Share(chunks, [&](std::uint32_t chunk) {
    const std::uint32_t end = std::min(spriteCount, (chunk + 1) * kSpritesPerChunk);
    for (std::uint32_t sprite = chunk * kSpritesPerChunk; sprite < end; ++sprite) {
      const unsigned int particle = drawOrder[sprite];
      const std::uint32_t first = sprite * kCornersPerSprite;
      BuildSprite(modelView_, projection_, positions[particle], velocities[particle], clip + first, values + first);
    }
  });
}

std::vector<std::uint32_t> SpriteCornerIndices(std::uint32_t spriteCount) {
  std::vector<std::uint32_t> indices(std::size_t{spriteCount} * ParticleSprites::kCornersPerSprite);
  std::iota(indices.begin(), indices.end(), 0u);
  return indices;
}

}  // namespace lumivane
