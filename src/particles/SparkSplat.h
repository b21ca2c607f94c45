#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compute/VectorTypes.h"
#include "core/Math.h"

namespace lumivane {

struct Light;
struct Material;
class TransferTexture;

// What the scene light, through the particles' material, adds to a spark's own values and the
// age ramp.
struct SparkLook {
  Vec3 light;                // light ambient * material ambient + light diffuse * material diffuse
  Vec3 glint;                // light specular * material specular, at a spark's bright core
  float shimmerPhase = 0;    // the light position's component sum
  float coreExponent = 1;    // how fast the core's glint falls off, at least 1
};

// The look the particles' material and the scene light give (its specular exponent shapes the core).
SparkLook SparkLookOf(const Material& material, const Light& light);

// The sparks drawn by the compute runtime's threads instead of by the rasterizer. Each spark is
// so small (a disc of one or two pixels) that llvmpipe spends far more on setting up and binning
// its triangle, on the one thread that issues draws, than on its pixels; here the sparks' pixels
// are written directly, by horizontal bands, one thread a band, every band in draw order.
//
// A spark is the triangle ParticleSprites builds: clip-space corners whose corner values run
// (-1, -1), (3, -1), (-1, 3), of which only the disc of radius 1 is drawn. The picture is the
// one the particle pass drew: pixel centres sampled, the spark's depth tested (less than) against
// the scene's 24-bit depth, and blended by the spark's alpha over the target's clear colour in
// 8 bits a channel, as a GL_RGBA8 target blends.
class SparkSplat {
 public:
  // The age ramp is read as an RGBA8 texture made from its texels holds them, with linear
  // filtering, clamped.
  SparkSplat(int width, int height, const TransferTexture& ramp);
  ~SparkSplat();

  // sceneDepth: the scene's depth as glReadPixels gives it with GL_UNSIGNED_INT, rows from the
  // bottom. clearColour: RGBA, 0 to 1.
  void Draw(const float4* clipCorners, const float4* sparkValues, std::uint32_t sparkCount, const SparkLook& look,
            const std::uint32_t* sceneDepth, const std::array<float, 4>& clearColour);

  // RGBA8, rows from the bottom: what glTexSubImage2D takes.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 // A spark placed in the window, as the drawing keeps it between binning and drawing.
  struct Spark;

 private:
  void PlaceSparks(const float4* clipCorners, const float4* sparkValues, std::uint32_t sparkCount,
                   const SparkLook& look);
  using RampTexels = std::vector<std::array<std::uint8_t, 4>>;
  void DrawBand(int band, const std::uint32_t* sceneDepth, const std::array<std::uint8_t, 4>& clear);
  // The spark's pixels in rows firstRow to endRow (exclusive).
  void DrawRows(const Spark& spark, int firstRow, int endRow, const std::uint32_t* sceneDepth);

  int width_, height_;
  RampTexels ramp_;
  Vec3 glint_;
  float coreExponent_ = 1;
  int wholeCoreExponent_ = 1;  // the exponent when it is a whole number up to 64, else 0
  std::vector<std::uint8_t> pixels_;
  // The sparks each band holds, by the chunk of sparks that placed them, in draw order: copies,
  // so that a band reads its sparks one after the other instead of from all over the list.
  std::vector<std::vector<std::vector<Spark>>> bandSparks_;
};

}  // namespace lumivane
