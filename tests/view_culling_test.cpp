// Drawing only what a pass's view can see: a mesh wholly outside the view (or a cube face's) is
// left out, and the picture is the same bit for bit as when every mesh is drawn. The renderer's
// GL draws are counted with a primitives-generated query.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "core/FBO.h"
#include "core/FBOCubeMap.h"
#include "core/GlBufferDeletion.h"
#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "scene/ViewCulling.h"
#include "support/GlReadback.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

const std::string kFlat = std::string(LUMIVANE_TEST_DATA) + "/renderer/flat";

// A position buffer of the mesh's own positions, as another part of the system might install.
GLuint CopyOfPositions(const VertexGeometry& mesh) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(Vec4)),
               mesh.positions.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return buffer;
}

struct Placement {
  const char* name;
  Mat4 model;
  bool outside;
};

void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }

class ViewCulling : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::RequireGlContext(), nullptr);
    flat = std::make_unique<Shader>(kFlat);
    cube = makeUnitCube();
    root.geometry = cube.get();
    camera.setViewport(32, 32);
    camera.setPerspective(60, 1, 1, 10);
    camera.setLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    pass.camera = &camera;
    pass.root = &root;
    renderer.setClearColour(0, 0, 0, 0);
    cube->setShader(flat.get(), 0);
    cube->resolveAttributes(0, {{"in_position", 0}});
    cube->resolveUniforms(0, {{"mvp_matrx", kUniformModelViewProjection},
                              {"materialDiffuseColor", kUniformMaterialDiffuse}});
  }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  // The primitives the pass sent to GL.
  GLuint drawPrimitives(const FBOPtr& target) {
    pass.setTarget(target);
    GLuint query = 0, primitives = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    renderer.renderPass(&pass);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    return primitives;
  }

  FBOPtr target2D() {
    return std::make_shared<FBO>(32, 32, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
  }

  std::unique_ptr<Shader> flat;
  VertexGeometryPtr cube;
  SceneNode root{nullptr};
  Camera camera;
  RenderPass pass;
  RendererOpenGL renderer;
};

class PlacedCube : public ViewCulling, public testing::WithParamInterface<Placement> {};

TEST_P(PlacedCube, LeftOutOnlyWhenWhollyOutsideAndThePictureStaysTheSame) {
  cube->placement = GetParam().model;
  const FBOPtr everything = target2D(), culled = target2D();
  cube->setPlacedByCamera(0, false);
  const GLuint allPrimitives = drawPrimitives(everything);
  cube->setPlacedByCamera(0, true);
  const GLuint culledPrimitives = drawPrimitives(culled);

  EXPECT_EQ(allPrimitives, 12u);
  EXPECT_EQ(culledPrimitives, GetParam().outside ? 0u : 12u);
  const std::vector<Vec4> drawn = test::ReadTexture2D(everything->firstName);
  EXPECT_EQ(drawn, test::ReadTexture2D(culled->firstName));
  bool anyPixel = false;
  for (const Vec4& texel : drawn) anyPixel = anyPixel || texel.w != 0;
  if (GetParam().outside) {
    EXPECT_FALSE(anyPixel) << "a culled mesh would have drawn pixels";
  }
}

// The view looks down -z from the origin, 60 degrees wide, from z = -1 to z = -10. At the cube's
// far side (z = -6 for a cube at -5) the right edge of the view is at x = 6 tan 30 = 3.46.
INSTANTIATE_TEST_SUITE_P(
    View, PlacedCube,
    testing::Values(Placement{"InFront", translationMatrix(0, 0, -5), false},
                    Placement{"FarLeft", translationMatrix(-20, 0, -5), true},
                    Placement{"Above", translationMatrix(0, 8, -5), true},
                    Placement{"BehindTheEye", translationMatrix(0, 0, 5), true},
                    Placement{"BeyondTheFarPlane", translationMatrix(0, 0, -20), true},
                    Placement{"AcrossTheNearPlane", translationMatrix(0, 0, -1), false},
                    Placement{"AroundTheEye", scaleMatrix(5, 5, 5), false},
                    Placement{"JustInsideTheRightEdge", translationMatrix(4.44f, 0, -5), false},
                    Placement{"JustPastTheRightEdge", translationMatrix(4.5f, 0, -5), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewCulling, CubeFacesDrawOnlyTheFacesThatSeeTheMesh) {
  auto faces = std::make_shared<FBOCubeMap>();
  camera.setViewport(faces->width, faces->height);
  camera.setPerspective(90, 1, 0.5f, 50);
  const Vec3 eye(0, 0, 0);
  const Vec3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
  for (int face = 0; face < 6; ++face) camera.setCubeFaceView(face, eye, directions[face], ups[face]);
  camera.useCubeFaceViews = true;
  cube->placement = translationMatrix(10, 0, 0);  // straight ahead of the +x face only

  cube->setPlacedByCamera(0, false);
  EXPECT_EQ(drawPrimitives(faces), 72u);
  std::vector<std::vector<Vec4>> everything;
  for (int face = 0; face < 6; ++face)
    everything.push_back(test::ReadTexture(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                                           faces->firstName));
  cube->setPlacedByCamera(0, true);
  EXPECT_EQ(drawPrimitives(faces), 12u);
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(test::ReadTexture(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                                faces->firstName),
              everything[face])
        << "face " << face;
}

// Vertices the renderer cannot place from the uploaded positions have no box, so a program
// declared placed by the camera still draws them.
TEST_F(ViewCulling, NoBoxForVerticesTheRendererCannotPlace) {
  EXPECT_TRUE(cube->drawnBounds().known);
  VertexGeometryPtr points = makeUnitCube();
  points->drawMode = Geometry::kPoints;
  EXPECT_FALSE(points->drawnBounds().known);
  const GLuint copy = CopyOfPositions(*cube);
  VertexGeometryPtr installed = makeUnitCube();
  installed->positionBuffer = copy;
  EXPECT_FALSE(installed->drawnBounds().known);
  VertexGeometry skinned({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {}, {}, {}, {}, {0, 1, 2}, 2);
  EXPECT_FALSE(skinned.drawnBounds().known);
  EXPECT_FALSE(BoundsOf({{0, 0, 0, 1}, {1, 0, 0, 0.5f}}).known);
  EXPECT_FALSE(BoundsOf({}).known);

  cube->placement = translationMatrix(-20, 0, -5);
  cube->setPlacedByCamera(0, true);
  cube->positionBuffer = copy;
  EXPECT_EQ(drawPrimitives(target2D()), 12u);
  DeleteGlBuffers(1, &copy);
}

// Bit k: beyond x, y, z against -w (even k) or +w (odd k); a point on a plane is beyond none.
TEST(PlanesClearlyBeyond, EachPlaneHasItsBitAndThePlaneItselfCountsAsInside) {
  const struct {
    Vec4 clip;
    unsigned planes;
  } cases[] = {
      {{0, 0, 0, 1}, 0u},       {{-2, 0, 0, 1}, 1u << 0}, {{2, 0, 0, 1}, 1u << 1},
      {{0, -2, 0, 1}, 1u << 2}, {{0, 2, 0, 1}, 1u << 3},  {{0, 0, -2, 1}, 1u << 4},
      {{0, 0, 2, 1}, 1u << 5},  {{2, 2, 0, 1}, (1u << 1) | (1u << 3)},
      {{1, -1, 1, 1}, 0u},      {{1.00001f, 0, 0, 1}, 0u},  // within the rounding margin
      {{0, 0, 0, -1}, 0x3fu},                               // behind the eye: beyond all
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlanesClearlyBeyond(c.clip), c.planes) << c.clip.x << " " << c.clip.y << " " << c.clip.z << " " << c.clip.w;
}

}  // namespace
}  // namespace lumivane
