// The frame's two sort calls: which camera and matrix they sort with, and what they leave
// installed as the mesh's element buffer.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/frame/SceneAnimation.h"
#include "app/setup/SceneObjects.h"
#include "particles/PolygonSorter.h"
#include "particles/StableRadixSort.h"
#include "scene/Camera.h"
#include "scene/VertexGeometry.h"
#include "support/ConsoleCapture.h"
#include "support/SharedBuffers.h"

namespace lumivane {
namespace {

using Triple = std::array<unsigned int, 3>;

// Each caller, with the mesh, sorter and camera it is meant to use.
struct Caller {
  const char* name;
  void (*sort)();
  VertexGeometry* SceneObjects::*mesh;
  std::unique_ptr<PolygonSorter> SceneObjects::*sorter;
  Camera SceneObjects::*camera;
  Camera SceneObjects::*otherCamera;
};

const Caller kCallers[] = {
    {"SortTransparentRoom",
     [] {
       BeginSortingTransparentRoom();
       StartSortingTransparentRoom();
       FinishSortingTransparentRoom();
     },
     &SceneObjects::transparentRoom,
     &SceneObjects::roomSorter, &SceneObjects::sceneCamera2, &SceneObjects::sceneCamera1},
    {"SortGlassFigure", SortGlassFigure, &SceneObjects::glassFigure, &SceneObjects::figureSorter,
     &SceneObjects::sceneCamera1, &SceneObjects::sceneCamera2},
};

// Degenerate triangles (three equal corners) make every centroid exactly its point.
std::unique_ptr<VertexGeometry> PointTriangles(const std::vector<Vec3>& points) {
  std::vector<Vec4> positions;
  std::vector<std::uint32_t> indices;
  for (const Vec3& p : points)
    for (int corner = 0; corner < 3; ++corner) {
      indices.push_back(static_cast<std::uint32_t>(positions.size()));
      positions.push_back({p, 1});
    }
  const std::size_t n = positions.size();
  return std::make_unique<VertexGeometry>(std::move(positions), std::vector<Vec3>(n),
                                          std::vector<Vec2>(n), std::vector<Vec4>(),
                                          std::vector<Vec4>(), std::move(indices));
}

// The triangle order a stable sort by -(clip z / clip w) under m gives.
std::vector<Triple> FarToNear(const std::vector<Vec3>& points, const Mat4& m) {
  std::vector<float> keys;
  for (const Vec3& p : points) {
    const Vec4 clip = m * Vec4(p, 1);
    keys.push_back(-(clip.z / clip.w));
  }
  std::vector<unsigned int> order(points.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](unsigned int a, unsigned int b) {
    return OrderedKeyBits(keys[a]) < OrderedKeyBits(keys[b]);
  });
  std::vector<Triple> triples;
  for (unsigned int t : order) triples.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  return triples;
}

std::vector<Triple> Triples(GLuint buffer, std::size_t count) {
  std::vector<Triple> triples;
  for (const uint3& t : test::ReadGlBuffer<uint3>(buffer, count)) triples.push_back({t.x, t.y, t.z});
  return triples;
}

class TransparencySortCallersTest : public testing::TestWithParam<Caller> {
 protected:
  void SetUp() override { ASSERT_TRUE(test::RequireSharedComputeContext()); }
  void TearDown() override {
    const Caller& caller = GetParam();
    Scene().*caller.mesh = nullptr;
    (Scene().*caller.sorter).reset();
  }

  // Installs mesh and a sorter initialised from it as the caller's objects.
  PolygonSorter& install(VertexGeometry& mesh) {
    const Caller& caller = GetParam();
    Scene().*caller.mesh = &mesh;
    std::unique_ptr<PolygonSorter>& sorter = Scene().*caller.sorter;
    sorter = std::make_unique<PolygonSorter>();
    test::CaptureConsole([&] { sorter->Init(mesh); });
    return *sorter;
  }
};

void PrintTo(const Caller& caller, std::ostream* out) { *out << caller.name; }

TEST_P(TransparencySortCallersTest, SortsWithProjectionTimesViewTimesModelOfItsCamera) {
  const Caller& caller = GetParam();
  const std::vector<Vec3> points = {
      {1.5f, 2.5f, -3.5f}, {-3, -1, -0.5f}, {1.5f, -3.5f, 0.5f}, {1, 4, -1.5f}, {-2, -3.5f, 3.5f}};
  const auto mesh = PointTriangles(points);
  mesh->currentModel = translationMatrix(0.5f, 0, -1) * rotationMatrix(150, 0, 1, 0);
  Camera& camera = Scene().*caller.camera;
  camera.setPerspective(60, 1, 0.1f, 100);
  camera.setLookAt({3, 2, 10}, {0, 0, 0}, {0, 1, 0});
  Camera& other = Scene().*caller.otherCamera;
  other.setPerspective(60, 1, 0.1f, 100);
  other.setLookAt({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  const Mat4& p = camera.projection;
  const Mat4& v = camera.view;
  const Mat4& m = mesh->currentModel;
  const std::vector<Triple> expected = FarToNear(points, p * v * m);
  // The scene is chosen so that any other product or camera orders the triangles differently.
  for (const Mat4& wrong : {m * v * p, v * p * m, p * m * v, p * v, other.projection * other.view * m})
    ASSERT_NE(FarToNear(points, wrong), expected);

  PolygonSorter& sorter = install(*mesh);
  caller.sort();
  EXPECT_EQ(mesh->indexBuffer, sorter.SortedIndexBuffer());
  EXPECT_EQ(Triples(mesh->indexBuffer, points.size()), expected);
  EXPECT_EQ(mesh->indexCount, static_cast<int>(3 * points.size())) << "every triangle is in the camera's view";
}

TEST_P(TransparencySortCallersTest, AMeshTheSorterRejectsKeepsItsOwnIndexBuffer) {
  const auto mesh = std::make_unique<VertexGeometry>(
      std::vector<Vec4>{{0, 0, -2, 1}, {1, 0, -2, 1}}, std::vector<Vec3>(2), std::vector<Vec2>(2),
      std::vector<Vec4>(), std::vector<Vec4>(), std::vector<std::uint32_t>{0, 1});
  const GLuint own = mesh->indexBuffer;
  ASSERT_NE(own, 0u);
  install(*mesh);
  GetParam().sort();
  EXPECT_EQ(mesh->indexBuffer, own);
}

INSTANTIATE_TEST_SUITE_P(Callers, TransparencySortCallersTest, testing::ValuesIn(kCallers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivane
