#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "particles/PolygonSorter.h"
#include "particles/StableRadixSort.h"
#include "scene/Camera.h"
#include "scene/VertexGeometry.h"
#include "support/SharedBuffers.h"

namespace lumivane {
namespace {

using Triple = std::array<unsigned int, 3>;

std::unique_ptr<VertexGeometry> MeshOf(std::vector<Vec4> positions,
                                       std::vector<std::uint32_t> indices) {
  const std::size_t n = positions.size();
  return std::make_unique<VertexGeometry>(std::move(positions), std::vector<Vec3>(n),
                                          std::vector<Vec2>(n), std::vector<Vec4>(),
                                          std::vector<Vec4>(), std::move(indices));
}

// A triangle facing the camera with its centroid at (x, y, z).
void AddTriangle(std::vector<Vec4>& positions, std::vector<std::uint32_t>& indices, float x,
                 float y, float z) {
  const auto first = static_cast<std::uint32_t>(positions.size());
  positions.push_back({x - 1, y - 1, z, 1});
  positions.push_back({x + 1, y - 1, z, 1});
  positions.push_back({x, y + 2, z, 1});
  indices.insert(indices.end(), {first, first + 1, first + 2});
}

// Triangles at the given distances in front of a camera at the origin looking down -z.
std::unique_ptr<VertexGeometry> TrianglesAtDepths(const std::vector<float>& depths) {
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  for (float depth : depths) AddTriangle(positions, indices, 0, 0, -depth);
  return MeshOf(std::move(positions), std::move(indices));
}

Mat4 PerspectiveView() {
  Camera camera;
  camera.setPerspective(60, 1, 0.1f, 100);
  camera.setLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  return camera.projection * camera.view;
}

std::vector<Triple> Triples(GLuint buffer, std::uint32_t count) {
  std::vector<Triple> triples;
  for (const uint3& t : test::ReadGlBuffer<uint3>(buffer, count))
    triples.push_back({t.x, t.y, t.z});
  return triples;
}

std::vector<Triple> SortedTriples(const PolygonSorter& sorter) {
  return Triples(sorter.SortedIndexBuffer(), sorter.triangleCount);
}

std::uint32_t BitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class PolygonSorterTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::RequireSharedComputeContext()); }
};

TEST_F(PolygonSorterTest, InitWritesEveryLineInOrder) {
  const auto mesh = TrianglesAtDepths({5, 10});
  PolygonSorter sorter;
  testing::internal::CaptureStdout();
  sorter.Init(*mesh);
  const std::string arrayLines = "SET MEMORY HOST \nSET MEMORY HOST VBO -DEV\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Initialize 1 - 6\nCreate ARrays\nCreate Buffers POS\n" + arrayLines +
                "Create Buffers DEPTH\n" + arrayLines + "Create Buffers INDEX\n" + arrayLines +
                "FOR SCHLEIFE\ntmp_vec: -5\ntmp_vec: -10\nCOPY ARRAYS TO DEVICE\nFINISHED\n");
}

TEST_F(PolygonSorterTest, InitUploadsCentroidsMeshOrderAndZeroKeys) {
  const auto mesh = TrianglesAtDepths({5, 10, 2});
  PolygonSorter sorter;
  sorter.Init(*mesh);
  ASSERT_EQ(sorter.triangleCount, 3u);
  EXPECT_EQ(sorter.triangles->current, 0);
  EXPECT_EQ(sorter.triangles->other, 1);

  const std::vector<float4> centroids =
      test::ReadGlBuffer<float4>(sorter.centroids->bufferId[0], 3);
  const float depths[] = {5, 10, 2};
  for (int t = 0; t < 3; ++t) {
    EXPECT_FLOAT_EQ(centroids[t].x, 0);
    EXPECT_FLOAT_EQ(centroids[t].y, 0);
    EXPECT_FLOAT_EQ(centroids[t].z, -depths[t]);
    EXPECT_EQ(centroids[t].w, 1);
  }
  EXPECT_EQ(Triples(sorter.triangles->bufferId[0], 3),
            (std::vector<Triple>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
  EXPECT_EQ(test::ReadGlBuffer<float>(sorter.depthKeys->bufferId[0], 3),
            (std::vector<float>{0, 0, 0}));
}

TEST_F(PolygonSorterTest, CentroidsAreSummedInDoublePrecision) {
  // In float, 1e8 + 1 - 1e8 is 0; the sum in double keeps the 1.
  const auto mesh = MeshOf({{1e8f, 3, 0, 1}, {1, 3, 0, 1}, {-1e8f, 3, 0, 1}}, {0, 1, 2});
  PolygonSorter sorter;
  sorter.Init(*mesh);
  const float4 centroid = test::ReadGlBuffer<float4>(sorter.centroids->bufferId[0], 1)[0];
  EXPECT_EQ(centroid.x, static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(centroid.y, 3.0f);
}

struct SortCase {
  std::string name;
  std::vector<float> depths;      // one triangle per entry, in mesh order
  std::vector<Triple> farToNear;  // what the sorted buffer must hold
};

void PrintTo(const SortCase& sortCase, std::ostream* out) { *out << sortCase.name; }

class PolygonSortOrderTest : public PolygonSorterTest,
                             public testing::WithParamInterface<SortCase> {};

TEST_P(PolygonSortOrderTest, SortedBufferRunsFromFarToNear) {
  const SortCase& sortCase = GetParam();
  const auto mesh = TrianglesAtDepths(sortCase.depths);
  PolygonSorter sorter;
  sorter.Init(*mesh);
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(SortedTriples(sorter), sortCase.farToNear);

  // The mesh order stays in buffer 0, and the keys are left in ascending order.
  std::vector<Triple> meshOrder;
  for (std::uint32_t i = 0; i < 3 * sortCase.depths.size(); i += 3)
    meshOrder.push_back({i, i + 1, i + 2});
  EXPECT_EQ(Triples(sorter.triangles->bufferId[0], sorter.triangleCount), meshOrder);
  const std::vector<float> keys =
      test::ReadGlBuffer<float>(sorter.depthKeys->bufferId[0], sorter.triangleCount);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, PolygonSortOrderTest,
    testing::Values(
        SortCase{"NearThenFar", {5, 10}, {{3, 4, 5}, {0, 1, 2}}},
        SortCase{"FarThenNear", {10, 5}, {{0, 1, 2}, {3, 4, 5}}},
        SortCase{"OneTriangle", {7}, {{0, 1, 2}}},
        SortCase{"EqualDepthsKeepMeshOrder", {6, 6, 6}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
        SortCase{"Shuffled", {7, 3, 12, 7}, {{6, 7, 8}, {0, 1, 2}, {9, 10, 11}, {3, 4, 5}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PolygonSorterTest, TrianglesWithOneCentroidStayInMeshOrder) {
  // Different vertices, the same centroid (0, 0, -4).
  const auto mesh = MeshOf({{-1, -1, -4, 1},
                            {1, -1, -4, 1},
                            {0, 2, -4, 1},
                            {1, 1, -4, 1},
                            {-1, 1, -4, 1},
                            {0, -2, -4, 1}},
                           {3, 4, 5, 0, 1, 2});
  PolygonSorter sorter;
  sorter.Init(*mesh);
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(SortedTriples(sorter), (std::vector<Triple>{{3, 4, 5}, {0, 1, 2}}));
}

// Thousands of triangles on a few keys whose bits differ in every digit, each key shared by
// many triangles: every pass of the sort runs, and each must keep equal keys in mesh order.
TEST_F(PolygonSorterTest, ManyTrianglesOnFewKeysStayInMeshOrderPerKey) {
  std::mt19937 random(7);
  std::vector<float> pool;  // finite keys in pairs with complementary ordered bits
  while (pool.size() < 16) {
    const std::uint32_t bits = random();
    const float low = FloatFromOrderedKeyBits(bits), high = FloatFromOrderedKeyBits(~bits);
    if (std::isnormal(low) && std::isnormal(high)) pool.insert(pool.end(), {low, high});
  }
  // clip.z = x and clip.w = 1, so each key is -x; a triangle with three equal corners has its
  // corner as centroid, exactly.
  Mat4 m(0.0f);
  m[0][2] = 1;
  m[3][3] = 1;
  std::vector<float> keys;
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  for (int t = 0; t < 3000; ++t) {
    keys.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)]);
    for (int corner = 0; corner < 3; ++corner) {
      indices.push_back(static_cast<std::uint32_t>(positions.size()));
      positions.push_back({-keys.back(), 0, 0, 1});
    }
  }
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return OrderedKeyBits(keys[a]) < OrderedKeyBits(keys[b]);
  });

  const auto mesh = MeshOf(std::move(positions), std::move(indices));
  PolygonSorter sorter;
  testing::internal::CaptureStdout();
  sorter.Init(*mesh);
  testing::internal::GetCapturedStdout();
  sorter.Sort(m);
  const std::vector<Triple> sorted = SortedTriples(sorter);
  ASSERT_EQ(sorted.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(sorted[i][0], 3 * order[i]) << "rank " << i << ", key " << keys[order[i]];
}

TEST_F(PolygonSorterTest, InfiniteAndNanKeysSortByTheirBits) {
  // clip.z = x and clip.w = y: y = 0 gives infinite or NaN keys.
  Mat4 m(0.0f);
  m[0][2] = 1;  // element (row 2, column 0)
  m[1][3] = 1;  // element (row 3, column 1)
  const std::vector<Vec3> centroids = {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 1, 0},
                                       {2, 1, 0}, {0, 0, 0}, {-3, 2, 0}, {1, 0, 0}};
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  for (const Vec3& c : centroids) AddTriangle(positions, indices, c.x, c.y, c.z);
  const auto mesh = MeshOf(positions, indices);

  std::vector<float> keys;
  for (const Vec3& c : centroids) keys.push_back(-(c.x / c.y));
  std::vector<std::uint32_t> order(centroids.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return OrderedKeyBits(keys[a]) < OrderedKeyBits(keys[b]);
  });

  PolygonSorter sorter;
  sorter.Init(*mesh);
  sorter.Sort(m);
  const std::vector<Triple> sorted = SortedTriples(sorter);
  const std::vector<float> sortedKeys =
      test::ReadGlBuffer<float>(sorter.depthKeys->bufferId[0], sorter.triangleCount);
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(sorted[i][0], 3 * order[i]) << "rank " << i;
    EXPECT_EQ(BitsOf(sortedKeys[i]), BitsOf(keys[order[i]])) << "rank " << i;
  }
}

TEST_F(PolygonSorterTest, EverySortStartsAgainFromMeshOrder) {
  const auto mesh = TrianglesAtDepths({4, 9, 1, 6});
  PolygonSorter sorter;
  sorter.Init(*mesh);
  const Mat4 front = PerspectiveView();
  const Mat4 behind = front * rotationMatrix(180, 0, 1, 0);  // the view turned around

  sorter.Sort(front);
  const std::vector<Triple> first = SortedTriples(sorter);
  sorter.Sort(front);
  EXPECT_EQ(SortedTriples(sorter), first);

  sorter.Sort(behind);
  const std::vector<Triple> turned = SortedTriples(sorter);
  PolygonSorter fresh;
  fresh.Init(*mesh);
  fresh.Sort(behind);
  EXPECT_EQ(turned, SortedTriples(fresh));

  sorter.Sort(front);
  EXPECT_EQ(SortedTriples(sorter), first);
}

// The room is drawn from its sorted order's leading triangles: those the view can see, in order.
TEST_F(PolygonSorterTest, TrianglesInViewLeadTheSortedOrderAndTheOthersFollow) {
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  AddTriangle(positions, indices, 0, 0, -4);     // 0: in view
  AddTriangle(positions, indices, 50, 0, -5);    // 1: wholly right of the view
  AddTriangle(positions, indices, 0, 0, 5);      // 2: behind the camera
  AddTriangle(positions, indices, -3.4f, 0, -5);  // 3: across the left edge
  AddTriangle(positions, indices, 0, 0, -6);     // 4: in view
  AddTriangle(positions, indices, 0, 60, -7);    // 5: wholly above the view
  const auto mesh = MeshOf(positions, indices);
  const Mat4 view = PerspectiveView();
  PolygonSorter everything;
  everything.Init(*mesh);
  everything.Sort(view);
  const std::vector<Triple> sorted = SortedTriples(everything);

  PolygonSorter sorter;
  sorter.Init(*mesh);
  sorter.BeginSort(view);
  sorter.ComputeSort();
  const std::uint32_t leading = sorter.LeadWithTrianglesInView(mesh->positions, view);
  sorter.FinishSort();

  const auto seen = [](const Triple& t) { return t[0] / 3 == 0 || t[0] / 3 == 3 || t[0] / 3 == 4; };
  std::vector<Triple> expected;
  std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(expected), seen);
  EXPECT_EQ(leading, expected.size());
  std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(expected), [&](const Triple& t) { return !seen(t); });
  EXPECT_EQ(SortedTriples(sorter), expected);
}

TEST_F(PolygonSorterTest, ATriangleWhoseVerticesAreNotAllKnownIsKept) {
  const auto mesh = TrianglesAtDepths({4, 6});
  PolygonSorter sorter;
  sorter.Init(*mesh);
  const Mat4 turnedAway = PerspectiveView() * rotationMatrix(180, 0, 1, 0);
  const std::vector<Vec4> firstTriangleOnly(mesh->positions.begin(), mesh->positions.begin() + 3);
  sorter.BeginSort(turnedAway);
  sorter.ComputeSort();
  EXPECT_EQ(sorter.LeadWithTrianglesInView(firstTriangleOnly, turnedAway), 1u);
  sorter.FinishSort();
  EXPECT_EQ(SortedTriples(sorter).front(), (Triple{3, 4, 5}));
}

TEST_F(PolygonSorterTest, IndexCountIsCutToWholeTriangles) {
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  AddTriangle(positions, indices, 0, 0, -3);
  AddTriangle(positions, indices, 0, 0, -8);
  indices.push_back(0);  // a stray eighth index
  const auto mesh = MeshOf(positions, indices);
  PolygonSorter sorter;
  sorter.Init(*mesh);
  EXPECT_EQ(sorter.triangleCount, 2u);
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(SortedTriples(sorter), (std::vector<Triple>{{3, 4, 5}, {0, 1, 2}}));
}

TEST_F(PolygonSorterTest, AnIndexBeyondTheVerticesIsReportedNotRead) {
  const auto mesh = MeshOf({{0, 0, -2, 1}, {1, 0, -2, 1}, {0, 1, -2, 1}}, {0, 1, 2, 0, 1, 7});
  PolygonSorter sorter;
  testing::internal::CaptureStderr();
  sorter.Init(*mesh);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("triangle 1 uses vertex 7"), std::string::npos) << errors;
  const std::vector<float4> centroids =
      test::ReadGlBuffer<float4>(sorter.centroids->bufferId[0], 2);
  EXPECT_EQ(centroids[1].x, 0.0f);
  EXPECT_EQ(centroids[1].z, 0.0f);
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(SortedTriples(sorter).size(), 2u);
}

TEST_F(PolygonSorterTest, AMeshWithoutAWholeTriangleLeavesTheSorterEmpty) {
  const auto mesh = MeshOf({{0, 0, -2, 1}, {1, 0, -2, 1}}, {0, 1});
  PolygonSorter sorter;
  testing::internal::CaptureStderr();
  sorter.Init(*mesh);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("2 indices"), std::string::npos);
  EXPECT_EQ(sorter.triangleCount, 0u);
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(sorter.SortedIndexBuffer(), 0u);
}

TEST_F(PolygonSorterTest, SortBeforeInitDoesNothing) {
  PolygonSorter sorter;
  sorter.Sort(PerspectiveView());
  EXPECT_EQ(sorter.triangleCount, 0u);
  EXPECT_EQ(sorter.triangles, nullptr);
}

}  // namespace
}  // namespace lumivane
