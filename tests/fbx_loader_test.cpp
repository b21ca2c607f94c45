// The model loader on small fixtures (tests/data/fbx, written by make_fixtures.py): model and
// skeleton mode, materials and textures, axis conversion, skin weights and palettes, cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/GlTestContext.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "scene/FbxCameraFollow.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/ModelloaderFBX.h"
#include "scene/Skinning.h"

namespace lumivane {
namespace {

std::string Fixture(const char* name) { return std::string(LUMIVANE_TEST_DATA) + "/fbx/" + name; }

void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  ExpectNear(Vec4(actual, 0), Vec4(expected, 0), tolerance);
}

void ExpectNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
  for (int c = 0; c < 4; ++c) ExpectNear(actual[c], expected[c], tolerance);
}

class ModelMode : public ::testing::Test {
 protected:
  void SetUp() override { test::RequireGlContext(); }
  const ModelloaderFBX loader{Fixture("materials.fbx"), false};
  const PolyMesh& plain() const { return *loader.polyMeshes().at(0); }
  const PolyMesh& shiny() const { return *loader.polyMeshes().at(1); }
};

// The position drawn at corner k of the triangle list.
Vec4 CornerPosition(const VertexGeometry& geometry, int k) {
  return geometry.positions.at(geometry.indices.at(k));
}

TEST_F(ModelMode, QuadsBecomeTwoTrianglesOfFourVerticesEach) {
  ASSERT_EQ(loader.polyMeshes().size(), 2u);
  EXPECT_EQ(plain().polygonCount, 2);
  EXPECT_EQ(plain().polygonVertexCount, 8);
  EXPECT_EQ(plain().cornerStep, (std::vector<int>{1, 1, 1, -1, 1, 1, 1, -1}));
  const VertexGeometryPtr geometry = loader.getVertexGeometry(plain());
  EXPECT_EQ(geometry->indexCount, 12);
  // The fan repeats the first and the third corner of each quad: they share a vertex.
  EXPECT_EQ(geometry->vertexCount, 8);
  EXPECT_EQ(geometry->indices[3], geometry->indices[0]);
  EXPECT_EQ(geometry->indices[4], geometry->indices[2]);
  // The second quad (1, 4, 5, 2) fans around its first corner: (1, 4, 5) and (1, 5, 2).
  ExpectNear(CornerPosition(*geometry, 6), {1, 0, 0, 1});
  ExpectNear(CornerPosition(*geometry, 7), {2, 0, 0, 1});
  ExpectNear(CornerPosition(*geometry, 11), {1, 1, 0, 1});
  ExpectNear(geometry->sourceTransform, translationMatrix(0, 0, -2));
}

TEST_F(ModelMode, TangentSpaceOnlyWhereTheFileHasIt) {
  const VertexGeometryPtr without = loader.getVertexGeometry(plain());
  const VertexGeometryPtr with = loader.getVertexGeometry(shiny());
  for (const Vec4& binormal : without->texCoordSets.at(1)) ExpectNear(binormal, {0, 0, 0, 0});
  for (const Vec4& tangent : without->texCoordSets.at(2)) ExpectNear(tangent, {0, 0, 0, 0});
  ExpectNear(with->texCoordSets.at(1)[0], {0, 1, 0, 0});
  ExpectNear(with->texCoordSets.at(2)[0], {1, 0, 0, 0});
}

TEST_F(ModelMode, MaterialsAndTextures) {
  // Lambert: no material, but its texture is attached.
  EXPECT_EQ(plain().material, nullptr);
  ASSERT_EQ(plain().textures.count(0), 1u);
  const ImagePtr wood = plain().textures.at(0)->image;
  EXPECT_TRUE(wood->loaded) << "a lower-case .jpg name loads";
  EXPECT_EQ(wood->width, 4);

  ASSERT_NE(shiny().material, nullptr);
  ExpectNear(shiny().material->emissive, {0.1f, 0.2f, 0.3f, 0.5f});
  ExpectNear(shiny().material->diffuse, {0.6f, 0.7f, 0.8f, 0.9f});
  EXPECT_FLOAT_EQ(shiny().material->shininess, 32);
  // The emissive texture is the diffuse texture object of the other mesh: one image record.
  ASSERT_EQ(shiny().textures.count(4), 1u);
  EXPECT_EQ(shiny().textures.at(4)->image, wood);
  ASSERT_EQ(shiny().textures.count(2), 1u);
  EXPECT_FALSE(shiny().textures.at(2)->image->loaded) << "a .bmp name gets a record but no image";
}

// Two texture objects whose ids differ only beyond a double's 53-bit mantissa.
TEST(Loader, TextureIdsAboveTwoToTheFiftyThirdStayApart) {
  test::RequireGlContext();
  const std::string first = "9007199254740992", second = "9007199254740993";  // 2^53, 2^53 + 1
  const std::string text =
      "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
      "\tModel: 10, \"Model::m\", \"Mesh\" {\n\t}\n"
      "\tGeometry: 11, \"Geometry::m\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
      "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
      "\tMaterial: 30, \"Material::p\", \"\" {\n\t\tShadingModel: \"phong\"\n\t}\n"
      "\tTexture: " + first + ", \"Texture::a\", \"\" {\n\t\tFileName: \"first.bmp\"\n\t}\n"
      "\tTexture: " + second + ", \"Texture::b\", \"\" {\n\t\tFileName: \"second.bmp\"\n\t}\n"
      "}\nConnections:  {\n\tC: \"OO\",10,0\n\tC: \"OO\",11,10\n\tC: \"OO\",30,10\n"
      "\tC: \"OP\"," + first + ",30, \"DiffuseColor\"\n\tC: \"OP\"," + second + ",30, \"EmissiveColor\"\n}\n";
  const std::string path = testing::TempDir() + "texture_ids_above_2_53.fbx";
  std::ofstream(path) << text;
  const ModelloaderFBX loader(path, false);
  ASSERT_EQ(loader.polyMeshes().size(), 1u);
  const PolyMesh& mesh = *loader.polyMeshes().at(0);
  ASSERT_EQ(mesh.textures.count(0), 1u);
  ASSERT_EQ(mesh.textures.count(4), 1u);
  const ImagePtr diffuse = mesh.textures.at(0)->image, emissive = mesh.textures.at(4)->image;
  EXPECT_NE(diffuse, emissive) << "one image record for two texture objects";
  EXPECT_EQ(std::filesystem::path(diffuse->path).filename(), "first.bmp");
  EXPECT_EQ(std::filesystem::path(emissive->path).filename(), "second.bmp");
  std::filesystem::remove(path);
}

TEST(Loader, AxisConversionOnlyWhenNeeded) {
  const ModelloaderFBX yUp(Fixture("y_up.fbx"), false);
  const ModelloaderFBX zUp(Fixture("z_up.fbx"), false);
  EXPECT_FALSE(yUp.scene().converted());
  EXPECT_TRUE(zUp.scene().converted());
  const auto translation = [](const ModelloaderFBX& loader) {
    return loader.scene().nodeGlobalTransform(*loader.scene().findNode("high"), 0).getTranslation();
  };
  EXPECT_NEAR(translation(yUp).z, 5, 1e-12);
  EXPECT_NEAR(translation(zUp).y, 5, 1e-12);
  EXPECT_NEAR(translation(zUp).z, 0, 1e-12);
}

TEST(Loader, FailedImportsReportAndLoadEmpty) {
  struct Case {
    const char* file;
    const char* expected;
  };
  for (const Case& c : {Case{"password_protected.fbx", "password protected"},
                        Case{"version_6100.fbx", "FBX version number for file"},
                        Case{"no_such_file.fbx", "Cannot open"}}) {
    testing::internal::CaptureStderr();
    const ModelloaderFBX loader(Fixture(c.file), true);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loader.imported()) << c.file;
    EXPECT_NE(errors.find("Call to KFbxImporter::Initialize() failed.\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error returned: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    EXPECT_TRUE(loader.geometries().empty());
    EXPECT_TRUE(loader.scene().nodes().empty());
  }
}

TEST(Loader, VertexCacheThatCannotBeOpenedIsSwitchedOff) {
  const ModelloaderFBX loader(Fixture("vertex_cache.fbx"), false);
  const auto& caches = loader.scene().findNode("cached")->mesh->vertexCaches;
  ASSERT_EQ(caches.size(), 2u);
  EXPECT_TRUE(caches[0].active);
  EXPECT_FALSE(caches[1].active);
}

class SkeletonMode : public ::testing::Test {
 protected:
  void SetUp() override { test::RequireGlContext(); }
};

TEST_F(SkeletonMode, FourStrongestInfluencesInDescendingOrder) {
  const ModelloaderFBX loader(Fixture("skin_six_influences.fbx"), true);
  ASSERT_EQ(loader.geometries().size(), 1u);
  const VertexGeometry& geometry = *loader.geometries()[0];
  EXPECT_EQ(geometry.boneCount, 6);
  EXPECT_EQ(geometry.indexCount, 3);
  // Point 0: weights 0.05, 0.3, 0.1, 0.25, 0.15, 0.2 on clusters 0..5; the two smallest go.
  ExpectNear(geometry.texCoordSets.at(1)[0], {1, 3, 5, 4});
  ExpectNear(geometry.texCoordSets.at(2)[0], {0.3f, 0.25f, 0.2f, 0.15f});
  // Point 1: clusters 2 and 4 with the same weight: only the lower-numbered one stays.
  ExpectNear(geometry.texCoordSets.at(1)[1], {2, 0, 0, 0});
  ExpectNear(geometry.texCoordSets.at(2)[1], {0.5f, 0, 0, 0});
}

TEST_F(SkeletonMode, PaletteFollowsTheAnimatedBone) {
  ModelloaderFBX loader(Fixture("skin_six_influences.fbx"), true);
  VertexGeometry& geometry = *loader.geometries()[0];
  geometry.startTime = 2;
  updateSkin(geometry, 1.0f);  // before the start: time 0, the bind pose
  for (const Mat4& bone : geometry.bones) ExpectNear(bone, Mat4());
  updateSkin(geometry, 3.0f);  // one second in: bone0 has moved by +1 in x
  ExpectNear(geometry.bones[0], translationMatrix(1, 0, 0));
  for (size_t i = 1; i < geometry.bones.size(); ++i) ExpectNear(geometry.bones[i], Mat4());
  ExpectNear(animatedSourceTransform(geometry, 3.0f), Mat4());
}

// The bones are bound five units up: their clusters hold the mesh's bind matrix relative to
// the bone, so the bind pose must still give the identity palette.
TEST_F(SkeletonMode, PaletteOfBonesBoundAwayFromTheMeshStartsAtIdentity) {
  ModelloaderFBX loader(Fixture("skin_raised_bones.fbx"), true);
  VertexGeometry& geometry = *loader.geometries()[0];
  ASSERT_EQ(geometry.bones.size(), 2u);
  updateSkin(geometry, 0.0f);
  for (const Mat4& bone : geometry.bones) ExpectNear(bone, Mat4());
  updateSkin(geometry, 1.0f);
  ExpectNear(geometry.bones[0], translationMatrix(1, 0, 0));
  ExpectNear(geometry.bones[1], Mat4());
}

TEST_F(SkeletonMode, QuadsAreTriangulatedSoTheIndexCountIsReal) {
  const ModelloaderFBX loader(Fixture("materials.fbx"), true);
  ASSERT_EQ(loader.geometries().size(), 2u);
  const VertexGeometry& plain = *loader.geometries()[0];  // two quads
  EXPECT_EQ(plain.vertexCount, 8);
  EXPECT_EQ(plain.indexCount, 12);
  // The first quad (0, 1, 2, 3) fans into (0, 1, 2) and (0, 2, 3).
  ExpectNear(CornerPosition(plain, 3), {0, 0, 0, 1});
  ExpectNear(CornerPosition(plain, 4), {1, 1, 0, 1});
  ExpectNear(CornerPosition(plain, 5), {0, 1, 0, 1});
}

TEST_F(SkeletonMode, MeshWithoutSkinHasNoBones) {
  const ModelloaderFBX loader(Fixture("animated_mesh.fbx"), true);
  ASSERT_EQ(loader.geometries().size(), 1u);
  EXPECT_EQ(loader.geometries()[0]->boneCount, 0);
  EXPECT_TRUE(loader.geometries()[0]->bones.empty());
}

TEST_F(SkeletonMode, RendererDrawsTheNodeInItsAnimatedPlace) {
  ModelloaderFBX loader(Fixture("animated_mesh.fbx"), true);
  VertexGeometry& geometry = *loader.geometries()[0];
  Shader probe(std::string(LUMIVANE_TEST_DATA) + "/renderer/probe_matrices");
  ASSERT_NE(probe.program(), 0u);
  geometry.setShader(&probe, 0);
  geometry.resolveAttributes(0, {{"in_position", 0}});
  geometry.resolveUniforms(0, {{"modelMatrix", kUniformModel}});
  geometry.placement = scaleMatrix(2, 2, 2);
  geometry.startTime = 2;
  SceneNode root(&geometry);
  Camera camera;
  camera.setViewport(4, 4);
  RenderPass pass;
  pass.camera = &camera;
  pass.root = &root;
  pass.setTarget(std::make_shared<FBO>(4, 4, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1));
  RendererOpenGL renderer;
  renderer.time = 2.5f;  // half a second into the object's animation: x = 2
  renderer.renderPass(&pass);
  Mat4 model;
  glGetUniformfv(probe.program(), glGetUniformLocation(probe.program(), "modelMatrix"), model.data());
  ExpectNear(model, scaleMatrix(2, 2, 2) * translationMatrix(2, 0, 0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SkeletonMode, SingleClusterKeepsTheIdentityPalette) {
  ModelloaderFBX loader(Fixture("skin_one_cluster.fbx"), true);
  VertexGeometry& geometry = *loader.geometries()[0];
  updateSkin(geometry, 1.0f);
  ASSERT_EQ(geometry.bones.size(), 1u);
  EXPECT_EQ(geometry.bones[0], Mat4());
}

TEST(ObjectTime, WholeMillisecondsNeverBeforeTheStart) {
  EXPECT_EQ(FbxObjectTime(0.0015f, 0), 46186158);
  EXPECT_EQ(FbxObjectTime(1.0f, 2.0f), 0);
  EXPECT_EQ(FbxObjectTime(3.0f, 1.0f), 2000 * fbx::kFbxTimeUnitsPerMillisecond);
}

FbxCameraLink LinkOf(const ModelloaderFBX& loader) {
  return {&loader.scene(), loader.cameraNodes(), loader.animStackNames(), -1};
}

TEST_F(SkeletonMode, CameraLooksAtItsAnimatedTarget) {
  const ModelloaderFBX loader(Fixture("camera_target.fbx"), true);
  Camera camera;
  followFbxCamera(camera, LinkOf(loader), fbx::FbxTimeFromSeconds(1.0));
  ExpectNear(camera.eye, {0, 0, 10});
  ExpectNear(camera.center, {5, 0, 0});
  EXPECT_EQ(camera.view, lookAt(camera.eye, camera.center, camera.up));
}

TEST_F(SkeletonMode, CameraFollowsTheChosenAnimationStack) {
  const ModelloaderFBX loader(Fixture("camera_target.fbx"), true);
  ASSERT_EQ(loader.animStackNames(), (std::vector<std::string>{"Take 001", "Other take"}));
  FbxCameraLink link = LinkOf(loader);
  link.animStack = 1;
  Camera camera;
  followFbxCamera(camera, link, fbx::FbxTimeFromSeconds(1.0));
  ExpectNear(camera.center, {-5, 0, 0});
}

TEST_F(SkeletonMode, CameraWithoutTargetLooksAlongItsXAxis) {
  const ModelloaderFBX loader(Fixture("camera_free.fbx"), true);
  Camera camera;
  followFbxCamera(camera, LinkOf(loader), 0);
  ExpectNear(camera.eye, {0, 0, 10});
  ExpectNear(camera.center, {10, 0, 10});  // the interest distance along +X
  ExpectNear(camera.up, {0, 1, 0});
}

TEST_F(SkeletonMode, RollOfNinetyDegreesTurnsUpIntoRight) {
  const ModelloaderFBX loader(Fixture("camera_roll90.fbx"), true);
  Camera camera;
  followFbxCamera(camera, LinkOf(loader), 0);
  // Looking along +X with up +Y, right is +Z; 3.1416 leaves a trace of the old up.
  ExpectNear(camera.up, {0, static_cast<float>(std::cos(3.1416 / 2)), 1}, 1e-6f);
}

TEST_F(SkeletonMode, NoCameraNamedCamera1LeavesTheView) {
  const ModelloaderFBX loader(Fixture("camera_other_name.fbx"), true);
  ASSERT_EQ(loader.cameraNodes().size(), 1u);
  Camera camera;
  camera.setLookAt({1, 2, 3}, {0, 0, 0}, {0, 1, 0});
  const Mat4 before = camera.view;
  followFbxCamera(camera, LinkOf(loader), 0);
  EXPECT_EQ(camera.view, before);
}

}  // namespace
}  // namespace lumivane
