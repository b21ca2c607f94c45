// The exact-texel reads (tex3DTexel, tex3DStencil) and the box fetch (tex3DBox) against tex3D,
// bit for bit, on fields with signed zeros, infinities and NaN, at and beyond the faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "compute/Arrays.h"
#include "compute/TextureReference.h"

namespace lumivane {
namespace {

texture<float, 3> scalar_tex;
texture<float4, 3> vector_tex;

constexpr int W = 5, H = 4, D = 3;

// Equal bit patterns; any two NaNs count as the same (which NaN an operation passes on depends on
// operand order, which the compiler may swap).
bool SameBits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(const float4& a, const float4& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// Random values with the awkward ones mixed in.
float Value(std::mt19937& random) {
  static const float special[] = {0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  1e-40f};
  std::uniform_int_distribution<int> pick(0, 11);
  const int choice = pick(random);
  if (choice < 6) return special[choice];
  return std::uniform_real_distribution<float>(-100, 100)(random);
}

struct Mode {
  bool normalized;
  cudaTextureFilterMode filter;
  cudaTextureAddressMode address;
};

const Mode modes[] = {{false, cudaFilterModeLinear, cudaAddressModeClamp},
                      {false, cudaFilterModePoint, cudaAddressModeClamp},
                      {true, cudaFilterModeLinear, cudaAddressModeWrap},
                      {true, cudaFilterModePoint, cudaAddressModeClamp}};

class ExactFetch : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    std::mt19937 random(11);
    std::vector<float> scalars(W * H * D);
    std::vector<float4> vectors(W * H * D);
    for (std::size_t i = 0; i < scalars.size(); ++i) {
      scalars[i] = Value(random);
      vectors[i] = make_float4(Value(random), Value(random), Value(random), Value(random));
    }
    Bind(scalar_tex, scalarArray_, scalars);
    Bind(vector_tex, vectorArray_, vectors);
  }
  void TearDown() override {
    cudaFreeArray(scalarArray_);
    cudaFreeArray(vectorArray_);
  }
  template <typename T>
  void Bind(texture<T, 3>& reference, cudaArray_t& array, const std::vector<T>& values) {
    const cudaChannelFormatDesc desc = cudaCreateChannelDesc<T>();
    ASSERT_EQ(cudaMalloc3DArray(&array, &desc, make_cudaExtent(W, H, D)), cudaSuccess);
    ASSERT_EQ(cudaMemcpyToArray(array, 0, 0, values.data(), values.size() * sizeof(T),
                                cudaMemcpyHostToDevice),
              cudaSuccess);
    const Mode mode = GetParam();
    reference.normalized = mode.normalized;
    reference.filterMode = mode.filter;
    for (auto& address : reference.addressMode) address = mode.address;
    ASSERT_EQ(cudaBindTextureToArray(reference, array), cudaSuccess);
  }
  cudaArray_t scalarArray_ = nullptr, vectorArray_ = nullptr;
};

TEST_P(ExactFetch, TexelAndStencilReadWhatACentreFetchReturns) {
  if (GetParam().normalized) GTEST_SKIP() << "centres in texel coordinates only";
  // Up to two texels beyond the faces, where tex3D still addresses texels exactly.
  for (int z = -1; z <= D; ++z)
    for (int y = -1; y <= H; ++y)
      for (int x = -1; x <= W; ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f, cz = z + 0.5f;
        ASSERT_TRUE(SameBits(tex3DTexel(scalar_tex, x, y, z), tex3D(scalar_tex, cx, cy, cz)))
            << x << " " << y << " " << z;
        ASSERT_TRUE(SameBits(tex3DTexel(vector_tex, x, y, z), tex3D(vector_tex, cx, cy, cz)));
        const TexelStencil<float4> s = tex3DStencil(vector_tex, x, y, z);
        const float4 expected[7] = {
            tex3D(vector_tex, cx, cy, cz),     tex3D(vector_tex, cx - 1, cy, cz),
            tex3D(vector_tex, cx + 1, cy, cz), tex3D(vector_tex, cx, cy - 1, cz),
            tex3D(vector_tex, cx, cy + 1, cz), tex3D(vector_tex, cx, cy, cz - 1),
            tex3D(vector_tex, cx, cy, cz + 1)};
        const float4 got[7] = {s.centre, s.L, s.R, s.D, s.U, s.F, s.B};
        for (int i = 0; i < 7; ++i)
          ASSERT_TRUE(SameBits(got[i], expected[i])) << x << " " << y << " " << z << " #" << i;
      }
}

TEST_P(ExactFetch, BoxFetchIsEightFetches) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> inside(-1.5f, 6.5f), offset(0.0f, 2.0f);
  for (int trial = 0; trial < 3000; ++trial) {
    float x[2], y[2], z[2];
    const float scale[3] = {GetParam().normalized ? 1.0f / W : 1.0f,
                            GetParam().normalized ? 1.0f / H : 1.0f,
                            GetParam().normalized ? 1.0f / D : 1.0f};
    for (float* axis : {x, y, z}) {
      axis[0] = inside(random);
      axis[1] = axis[0] + offset(random);
    }
    if (trial % 7 == 0) x[1] = std::numeric_limits<float>::quiet_NaN();
    if (trial % 11 == 0) y[0] = static_cast<float>(trial % H) + 0.5f;  // a centre on one axis
    for (int i = 0; i < 2; ++i) {
      x[i] *= scale[0];
      y[i] *= scale[1];
      z[i] *= scale[2];
    }
    float scalars[2][2][2];
    float4 vectors[2][2][2];
    tex3DBox(scalar_tex, x, y, z, scalars);
    tex3DBox(vector_tex, x, y, z, vectors);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          ASSERT_TRUE(SameBits(scalars[i][j][k], tex3D(scalar_tex, x[i], y[j], z[k])))
              << "trial " << trial;
          ASSERT_TRUE(SameBits(vectors[i][j][k], tex3D(vector_tex, x[i], y[j], z[k])))
              << "trial " << trial;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ExactFetch, ::testing::ValuesIn(modes));

TEST(ExactFetchUnbound, ReadsZero) {
  texture<float4, 3> unbound;
  const TexelStencil<float4> s = tex3DStencil(unbound, 1, 1, 1);
  EXPECT_EQ(tex3DTexel(unbound, 0, 0, 0).x, 0.0f);
  EXPECT_EQ(s.centre.w + s.L.x + s.B.z, 0.0f);
  float4 corners[2][2][2];
  const float c[2] = {0.5f, 1.5f};
  tex3DBox(unbound, c, c, c, corners);
  EXPECT_EQ(corners[1][1][1].y, 0.0f);
}

}  // namespace
}  // namespace lumivane
