#include "particles/SparkSplat.h"

#include <algorithm>
#include <cmath>

#include "compute/HelperTeam.h"
#include "core/TransferTexture.h"
#include "scene/Light.h"
#include "scene/Material.h"

namespace lumivane {

namespace {

constexpr std::uint32_t kSparksPerChunk = 4096;
constexpr int kBandRows = 16;
constexpr float kMaxDepth24 = 16777215.0f;
constexpr float kMaxWholeExponent = 64;  // the light's exponent is 10

// As the particle program's constants.
constexpr float kSparkOpacityGrowth = 0.003f;
constexpr float kSparkOpacityFloor = 0.1f;
constexpr float kRampAlphaLift = 10.0f;
constexpr float kColourLift = 1.5f;
constexpr float kGlintShare = 0.4f;

float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

std::uint8_t ToUnorm8(float x) { return static_cast<std::uint8_t>(Clamp01(x) * 255.0f + 0.5f); }

// a * b / 255, rounded, as an 8-bit blender multiplies.
int MultiplyUnorm8(int a, int b) {
  const int product = a * b + 128;
  return (product + (product >> 8)) >> 8;
}

// The source over the target by the source's alpha, as an 8-bit blender does it: both terms
// rounded, their sum saturated.
int Blend8(int source, int target, int alpha) {
  return std::min(255, MultiplyUnorm8(source, alpha) + MultiplyUnorm8(target, 255 - alpha));
}

// Linear filtering between the 8-bit texels, clamped to the edge.
std::array<float, 4> SampleRamp(const std::vector<std::array<std::uint8_t, 4>>& ramp, float position) {
  const int count = static_cast<int>(ramp.size());
  if (count == 0) return {0, 0, 0, 0};  // no ramp: nothing shows
  const float texel = position * static_cast<float>(count) - 0.5f;
  const float first = std::floor(texel);
  const float weight = texel - first;
  const int i0 = std::clamp(static_cast<int>(first), 0, count - 1);
  const int i1 = std::clamp(static_cast<int>(first) + 1, 0, count - 1);
  std::array<float, 4> value;
  for (int c = 0; c < 4; ++c) {
    const float a = ramp[i0][c], b = ramp[i1][c];
    value[c] = (a + (b - a) * weight) / 255.0f;
  }
  return value;
}

Vec3 Colour(const Vec4& colour) { return Vec3(colour.x, colour.y, colour.z); }

// x to a whole power by squaring: a tenth of powf's time, within a few units of the last place.
float WholePower(float x, int power) {
  float result = 1;
  for (; power > 0; power >>= 1, x *= x)
    if (power & 1) result *= x;
  return result;
}

Vec3 Times(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }

}  // namespace

SparkLook SparkLookOf(const Material& material, const Light& light) {
  SparkLook look;
  look.light = Times(Colour(light.ambient), Colour(material.ambient)) +
               Times(Colour(light.diffuse), Colour(material.diffuse));
  look.glint = Times(Colour(light.specular), Colour(material.specular));
  look.shimmerPhase = light.position.x + light.position.y + light.position.z;
  look.coreExponent = light.specularExponent;
  return look;
}

// A spark placed in the window: its triangle's first corner and edges, the pixels its disc may
// cover, its depth, and the colour terms that are the same over all its pixels.
struct SparkSplat::Spark {
  float originX, originY;
  float edge1X, edge1Y, edge2X, edge2Y, inverseArea;
  int left, right, bottom, top;  // inclusive pixel bounds
  std::uint32_t depth24;
  float red, green, blue, opacity;
};

namespace {

// Where the spark's triangle lands in a window of that size, and the pixels its disc may cover;
// false when it covers none.
bool PlaceInWindow(const float4* corners, int width, int height, SparkSplat::Spark& spark) {
  float x[3], y[3], z = 0;
  for (int k = 0; k < 3; ++k) {
    const float4& c = corners[k];
    // Sparks are far smaller than anything the clipping planes cut: one that reaches past the
    // near or the far plane is left out whole.
    if (!(c.w > 0) || c.z < -c.w || c.z > c.w) return false;
    x[k] = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width);
    y[k] = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height);
    z = c.z / c.w * 0.5f + 0.5f;  // the corners share their depth
  }
  spark.originX = x[0];
  spark.originY = y[0];
  spark.edge1X = x[1] - x[0];
  spark.edge1Y = y[1] - y[0];
  spark.edge2X = x[2] - x[0];
  spark.edge2Y = y[2] - y[0];
  const float area = spark.edge1X * spark.edge2Y - spark.edge1Y * spark.edge2X;
  if (area == 0.0f || !std::isfinite(area)) return false;
  spark.inverseArea = 1.0f / area;
  // The disc lies in the quad from corner value -1 to 1: a quarter of each edge from the first
  // corner to the centre, a quarter of both to either side.
  const float centreX = x[0] + (spark.edge1X + spark.edge2X) * 0.25f;
  const float centreY = y[0] + (spark.edge1Y + spark.edge2Y) * 0.25f;
  const float reachX = (std::fabs(spark.edge1X) + std::fabs(spark.edge2X)) * 0.25f;
  const float reachY = (std::fabs(spark.edge1Y) + std::fabs(spark.edge2Y)) * 0.25f;
  spark.left = std::max(0, static_cast<int>(std::ceil(centreX - reachX - 0.5f)));
  spark.right = std::min(width - 1, static_cast<int>(std::floor(centreX + reachX - 0.5f)));
  spark.bottom = std::max(0, static_cast<int>(std::ceil(centreY - reachY - 0.5f)));
  spark.top = std::min(height - 1, static_cast<int>(std::floor(centreY + reachY - 0.5f)));
  spark.depth24 = static_cast<std::uint32_t>(Clamp01(z) * kMaxDepth24 + 0.5f);
  return spark.left <= spark.right && spark.bottom <= spark.top;
}

// The colour and opacity the spark has over its whole disc, as the particle program computed
// them per pixel from values that are the same at all three corners.
void ColourSpark(const float4& values, const std::vector<std::array<std::uint8_t, 4>>& rampTexels,
                 const SparkLook& look, SparkSplat::Spark& spark) {
  const float rampPosition = values.x, isTrail = values.y, thinning = values.z;
  const std::array<float, 4> ramp = SampleRamp(rampTexels, rampPosition);
  const float shimmer = 0.85f + 0.15f * std::sin(look.shimmerPhase + rampPosition * 20.0f);
  const float sparkOpacity = std::clamp(kSparkOpacityGrowth * thinning * thinning, kSparkOpacityFloor, 1.0f);
  spark.red = ramp[0] * look.light.x * kColourLift * shimmer;
  spark.green = ramp[1] * look.light.y * kColourLift * shimmer;
  spark.blue = ramp[2] * look.light.z * kColourLift * shimmer;
  spark.opacity = ramp[3] * kRampAlphaLift * (sparkOpacity * (1.0f - isTrail) + isTrail);
}

}  // namespace

SparkSplat::SparkSplat(int width, int height, const TransferTexture& ramp)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  for (const Vec4& texel : ramp.texels)
    ramp_.push_back({ToUnorm8(texel.x), ToUnorm8(texel.y), ToUnorm8(texel.z), ToUnorm8(texel.w)});
}

SparkSplat::~SparkSplat() = default;

void SparkSplat::PlaceSparks(const float4* clipCorners, const float4* sparkValues, std::uint32_t sparkCount,
                             const SparkLook& look) {
  const std::uint32_t chunks = (sparkCount + kSparksPerChunk - 1) / kSparksPerChunk;
  const int bands = (height_ + kBandRows - 1) / kBandRows;
  bandSparks_.resize(chunks);
  HelperTeam::Shared().Share(chunks, [&](std::uint32_t chunk) {
    std::vector<std::vector<Spark>>& lists = bandSparks_[chunk];
    lists.resize(bands);
    for (std::vector<Spark>& list : lists) list.clear();
    const std::uint32_t end = std::min(sparkCount, (chunk + 1) * kSparksPerChunk);
    for (std::uint32_t index = chunk * kSparksPerChunk; index < end; ++index) {
      Spark spark;
      if (!PlaceInWindow(clipCorners + 3 * index, width_, height_, spark)) continue;
      ColourSpark(sparkValues[3 * index], ramp_, look, spark);
      for (int band = spark.bottom / kBandRows; band <= spark.top / kBandRows; ++band) lists[band].push_back(spark);
    }
  });
}

void SparkSplat::DrawRows(const Spark& spark, int firstRow, int endRow, const std::uint32_t* sceneDepth) {
  for (int y = std::max(spark.bottom, firstRow); y <= std::min(spark.top, endRow - 1); ++y) {
    for (int x = spark.left; x <= spark.right; ++x) {
      // The pixel centre's corner value, from its place in the triangle.
      const float dx = static_cast<float>(x) + 0.5f - spark.originX;
      const float dy = static_cast<float>(y) + 0.5f - spark.originY;
      const float u = -1.0f + 4.0f * (dx * spark.edge2Y - dy * spark.edge2X) * spark.inverseArea;
      const float v = -1.0f + 4.0f * (spark.edge1X * dy - spark.edge1Y * dx) * spark.inverseArea;
      const float radius = u * u + v * v;
      if (radius > 1.0f) continue;
      const size_t pixel = static_cast<size_t>(y) * width_ + x;
      if (spark.depth24 >= (sceneDepth[pixel] >> 8)) continue;
      const float falloff = 1.0f - radius;
      const float core = wholeCoreExponent_ > 0 ? WholePower(falloff, wholeCoreExponent_)
                                                : std::pow(falloff, coreExponent_);
      const int alpha = ToUnorm8(spark.opacity * falloff);
      const int source[4] = {ToUnorm8(spark.red + glint_.x * core), ToUnorm8(spark.green + glint_.y * core),
                             ToUnorm8(spark.blue + glint_.z * core), alpha};
      std::uint8_t* target = pixels_.data() + pixel * 4;
      for (int c = 0; c < 4; ++c) target[c] = static_cast<std::uint8_t>(Blend8(source[c], target[c], alpha));
    }
  }
}

void SparkSplat::DrawBand(int band, const std::uint32_t* sceneDepth, const std::array<std::uint8_t, 4>& clear) {
  const int firstRow = band * kBandRows, endRow = std::min(height_, firstRow + kBandRows);
  std::uint8_t* rows = pixels_.data() + static_cast<size_t>(firstRow) * width_ * 4;
  for (size_t at = 0, end = static_cast<size_t>(endRow - firstRow) * width_; at < end; ++at)
    std::copy(clear.begin(), clear.end(), rows + at * 4);
  for (const std::vector<std::vector<Spark>>& lists : bandSparks_)
    for (const Spark& spark : lists[band]) DrawRows(spark, firstRow, endRow, sceneDepth);
}

void SparkSplat::Draw(const float4* clipCorners, const float4* sparkValues, std::uint32_t sparkCount,
                      const SparkLook& look, const std::uint32_t* sceneDepth,
                      const std::array<float, 4>& clearColour) {
  glint_ = look.glint * kGlintShare;
  coreExponent_ = std::max(look.coreExponent, 1.0f);
  wholeCoreExponent_ = coreExponent_ <= kMaxWholeExponent && std::floor(coreExponent_) == coreExponent_
                           ? static_cast<int>(coreExponent_)
                           : 0;
  PlaceSparks(clipCorners, sparkValues, sparkCount, look);
  const std::array<std::uint8_t, 4> clear = {ToUnorm8(clearColour[0]), ToUnorm8(clearColour[1]),
                                             ToUnorm8(clearColour[2]), ToUnorm8(clearColour[3])};
  const int bands = (height_ + kBandRows - 1) / kBandRows;
  HelperTeam::Shared().Share(static_cast<std::uint32_t>(bands),
                             [&](std::uint32_t band) { DrawBand(static_cast<int>(band), sceneDepth, clear); });
}

}  // namespace lumivane
