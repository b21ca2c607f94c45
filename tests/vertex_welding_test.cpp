// Welding vertices equal in every stream: which merge, how the indices are renumbered, and
// that the streams cut down to the kept vertices still draw the same corners.

#include <gtest/gtest.h>

#include <vector>

#include "core/Math.h"
#include "scene/VertexWelding.h"

namespace lumivane {
namespace {

// Runs one welding check over a table of small meshes. Each case gives two parallel vertex streams
// and an index list, with the renumbered indices and vertex count expected after welding. The test
// hands both streams to the welder, rewrites the indices, cuts the streams down, then looks every
// corner up in old and new data.
struct WeldCase {
  const char* name;
  std::vector<Vec4> positions;
  std::vector<Vec2> texCoords;
  std::vector<uint32_t> indices;
  // Numbered by first appearance in the vertex streams, not in the index list: positions C, A, C,
  // B, A map to 0, 1, 0, 2, 1, so indices 4, 3, 2 become 1, 2, 0.
  std::vector<uint32_t> weldedIndices;
  size_t keptVertices;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages.
void PrintTo(const WeldCase& c, std::ostream* out) { *out << c.name; }

class VertexWeldingCases : public testing::TestWithParam<WeldCase> {};

TEST_P(VertexWeldingCases, MergesOnlyVerticesEqualInEveryStream) {
  const WeldCase& c = GetParam();
  VertexWelding welding(c.positions.size());
  welding.compare(c.positions);
  welding.compare(c.texCoords);
  // A copy, since weld rewrites its argument and the corner loop still needs the original indices.
  std::vector<uint32_t> indices = c.indices;
  welding.weld(indices);
  EXPECT_EQ(indices, c.weldedIndices);
  const std::vector<Vec4> positions = welding.kept(c.positions);
  const std::vector<Vec2> texCoords = welding.kept(c.texCoords);
  // Fatal on a mismatch, because the loop below indexes both cut-down streams without bounds
  // checks.
  ASSERT_EQ(positions.size(), c.keptVertices);
  ASSERT_EQ(texCoords.size(), c.keptVertices);
  for (size_t k = 0; k < indices.size(); ++k) {
    EXPECT_EQ(positions[indices[k]], c.positions[c.indices[k]]) << "corner " << k;
    EXPECT_EQ(texCoords[indices[k]].x, c.texCoords[c.indices[k]].x) << "corner " << k;
    EXPECT_EQ(texCoords[indices[k]].y, c.texCoords[c.indices[k]].y) << "corner " << k;
  }
}

const Vec4 kA{0, 0, 0, 1}, kB{1, 0, 0, 1}, kC{1, 1, 0, 1}, kD{0, 1, 0, 1};
const Vec2 kT0{0, 0}, kT1{1, 0};

INSTANTIATE_TEST_SUITE_P(
    Weld, VertexWeldingCases,
    testing::Values(
        WeldCase{"AllDistinctStayAsTheyAre", {kA, kB, kC}, {kT0, kT0, kT0}, {0, 1, 2}, {0, 1, 2}, 3},
        WeldCase{"QuadFanSharesItsDiagonal",
                 {kA, kB, kC, kA, kC, kD},
                 {kT0, kT0, kT0, kT0, kT0, kT0},
                 {0, 1, 2, 3, 4, 5},
                 {0, 1, 2, 0, 2, 3},
                 4},
        WeldCase{"SamePositionOtherTextureCoordinateStaysApart",
                 {kA, kB, kC, kA},
                 {kT0, kT0, kT0, kT1},
                 {0, 1, 2, 3, 1, 2},
                 {0, 1, 2, 3, 1, 2},
                 4},
        WeldCase{"NegativeZeroIsNotZero",
                 {kA, kB, kC, Vec4(-0.0f, 0, 0, 1)},
                 {kT0, kT0, kT0, kT0},
                 {0, 1, 2, 3, 1, 2},
                 {0, 1, 2, 3, 1, 2},
                 4},
        WeldCase{"NumberedByFirstVertex",
                 {kC, kA, kC, kB, kA},
                 {kT0, kT0, kT0, kT0, kT0},
                 {4, 3, 2, 1, 0, 3},
                 {1, 2, 0, 1, 0, 2},
                 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivane
