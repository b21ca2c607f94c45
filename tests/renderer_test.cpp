#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/FBO.h"
#include "core/FBOCubeMap.h"
#include "core/Shader.h"
#include "scene/AnimationSource.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/SemanticCodes.h"
#include "scene/VertexGeometry.h"
#include "support/GlReadback.h"
#include "support/GlTestContext.h"
#include "support/RendererProbes.h"

namespace lumivane {
namespace {

const std::string kPrograms = std::string(LUMIVANE_TEST_DATA) + "/renderer/";

void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance, const std::string& where) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
  EXPECT_NEAR(actual.w, expected.w, tolerance) << where;
}

void ExpectNear(const Mat4& actual, const Mat4& expected, const std::string& where) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5f) << where << " [" << c << "][" << r << "]";
}

// Values a program holds after the draw, read back by name.
struct UniformReader {
  GLuint program;
  GLint location(const char* name) const { return glGetUniformLocation(program, name); }
  // A float uniform of any shape: float, vec3, vec4, mat3, mat4.
  template <typename Value>
  Value floats(const char* name) const {
    Value value{};
    glGetUniformfv(program, location(name), reinterpret_cast<float*>(&value));
    return value;
  }
  Mat4 mat4(const char* name) const { return floats<Mat4>(name); }
  Mat3 mat3(const char* name) const { return floats<Mat3>(name); }
  Vec4 vec4(const char* name) const { return floats<Vec4>(name); }
  Vec3 vec3(const char* name) const { return floats<Vec3>(name); }
  float number(const char* name) const { return floats<float>(name); }
  std::vector<int> integers(const char* name, int count) const {
    std::vector<int> v(count);
    glGetUniformiv(program, location(name), v.data());
    return v;
  }
};

class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::RequireGlContext(), nullptr);
    camera.setViewport(8, 8);
    pass.camera = &camera;
    pass.light = &light;
    // The quads lie in one plane: each draw covers what the one before drew.
    pass.state.depthTests = false;
    renderer.setClearColour(0, 0, 0, 0);
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    renderer.setClearColour(0, 0, 0, 0);
  }

  Shader& program(const std::string& name) {
    std::unique_ptr<Shader>& shader = programs[name];
    if (!shader) shader = std::make_unique<Shader>(kPrograms + name);
    EXPECT_NE(shader->program(), 0u) << name;
    return *shader;
  }

  // A geometry set up with a program and name maps for one pass index.
  VertexGeometry& add(VertexGeometryPtr geometry, const std::string& programName,
                      const NameMap& uniforms, const NameMap& attributes = {{"in_position", 0}},
                      int passIndex = 0) {
    VertexGeometry& g = *geometry;
    geometries.push_back(std::move(geometry));
    configure(g, programName, uniforms, attributes, passIndex);
    return g;
  }
  void configure(Geometry& g, const std::string& programName, const NameMap& uniforms,
                 const NameMap& attributes = {{"in_position", 0}}, int passIndex = 0) {
    g.setShader(&program(programName), passIndex);
    g.resolveAttributes(passIndex, attributes);
    g.resolveUniforms(passIndex, uniforms);
  }
  VertexGeometry& quad(const std::string& programName, const NameMap& uniforms) {
    return add(makeScreenQuad(), programName, uniforms);
  }
  // A flat-coloured quad; placement maps the clip-space square onto part of the target.
  VertexGeometry& flatQuad(const Vec4& colour, const Mat4& placement = Mat4()) {
    VertexGeometry& g = quad("flat", {{"mvp_matrx", kUniformModelViewProjection},
                                      {"materialDiffuseColor", kUniformMaterialDiffuse}});
    g.material->diffuse = colour;
    g.placement = placement;
    return g;
  }
  SceneNode& node(Geometry* geometry) { return nodes.emplace_back(geometry); }

  FBOPtr target2D(int size = 8, bool doubleBuffered = false) {
    if (doubleBuffered)
      return std::make_shared<FBO>(size, size, true, GL_RGBA32F, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                                   2, 1);
    return std::make_shared<FBO>(size, size, false, GL_RGBA32F, GL_NEAREST, GL_NEAREST, 0, 1);
  }
  void draw(SceneNode& root, const FBOPtr& target) {
    aim(root, target);
    renderer.renderPass(&pass);
  }
  void walk(SceneNode& root, const FBOPtr& target) {
    aim(root, target);
    renderer.walkPass(pass);
  }
  void aim(SceneNode& root, const FBOPtr& target) {
    pass.root = &root;
    if (target) pass.setTarget(target);
    else pass.targets.clear();
  }

  RendererOpenGL renderer;
  Camera camera;
  Light light;
  RenderPass pass;
  std::map<std::string, std::unique_ptr<Shader>> programs;
  std::vector<VertexGeometryPtr> geometries;
  std::deque<SceneNode> nodes;
};

// --- targets ---------------------------------------------------------------------------------

TEST_F(RendererTest, PassIntoATwoDimensionalTargetDrawsTheGeometry) {
  FBOPtr target = target2D();
  draw(node(&flatQuad({0.2f, 0.4f, 0.6f, 1})), target);
  const std::vector<Vec4> texels = test::ReadTexture2D(target->firstName);
  ASSERT_EQ(texels.size(), 64u);
  for (const Vec4& texel : texels) ExpectNear(texel, {0.2f, 0.4f, 0.6f, 1}, 1e-6f, "full quad");
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  GLint programInUse = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &programInUse);
  EXPECT_EQ(programInUse, 0);
}

TEST_F(RendererTest, APassThatDoesNotClearKeepsItsTargetsContent) {
  FBOPtr target = target2D();
  draw(node(&flatQuad({1, 0, 0, 1})), target);
  // The second quad covers the left half only.
  const Mat4 leftHalf = translationMatrix(-0.5f, 0, 0) * scaleMatrix(0.5f, 1, 1);
  SceneNode& left = node(&flatQuad({0, 1, 0, 1}, leftHalf));

  pass.state.clears = false;
  draw(left, target);
  std::vector<Vec4> texels = test::ReadTexture2D(target->firstName);
  ExpectNear(texels[3 * 8 + 1], {0, 1, 0, 1}, 0, "left, drawn again");
  ExpectNear(texels[3 * 8 + 6], {1, 0, 0, 1}, 0, "right, kept");

  pass.state.clears = true;
  draw(left, target);
  texels = test::ReadTexture2D(target->firstName);
  ExpectNear(texels[3 * 8 + 1], {0, 1, 0, 1}, 0, "left");
  ExpectNear(texels[3 * 8 + 6], {0, 0, 0, 0}, 0, "right, cleared");
}

TEST_F(RendererTest, WindowPassDrawsIntoTheDefaultFramebuffer) {
  camera.setViewport(64, 64);
  draw(node(&flatQuad({0, 0, 1, 1})), nullptr);
  float pixel[4] = {};
  glReadPixels(10, 50, 1, 1, GL_RGBA, GL_FLOAT, pixel);
  ExpectNear({pixel[0], pixel[1], pixel[2], pixel[3]}, {0, 0, 1, 1}, 1e-6f, "window");
}

void ClearTexture(GLuint framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Each pass reads the copy the previous pass wrote and adds 0.25 into the other one.
TEST_F(RendererTest, DoubleBufferedTargetPingPongsAndRefreshesMipmaps) {
  FBOPtr target = target2D(16, true);
  ClearTexture(target->framebuffer);
  ClearTexture(target->secondFramebuffer);
  VertexGeometry& accumulate = quad("accumulate", {{"tex0", kUniformTextureUnit0}});
  accumulate.textures[0] = target;
  SceneNode& root = node(&accumulate);

  draw(root, target);
  EXPECT_EQ(target->current, 1);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0.25f, 0, 0, 0}, 1e-6f, "first written");
  ExpectNear(test::ReadTexture2D(target->firstName, 1)[0], {0.25f, 0, 0, 0}, 1e-6f,
             "first written, mip level 1");
  ExpectNear(test::ReadTexture2D(target->secondName)[0], {0, 0, 0, 0}, 0, "second untouched");

  draw(root, target);
  EXPECT_EQ(target->current, 0);
  ExpectNear(test::ReadTexture2D(target->secondName)[0], {0.5f, 0, 0, 0}, 1e-6f, "second written");
  ExpectNear(test::ReadTexture2D(target->secondName, 2)[0], {0.5f, 0, 0, 0}, 1e-6f,
             "second written, mip level 2");
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0.25f, 0, 0, 0}, 1e-6f, "first kept");
}

TEST_F(RendererTest, CubeTargetDrawsEachGeometryOncePerFaceWithTheFaceView) {
  auto cube = std::make_shared<FBOCubeMap>();
  camera.setViewport(256, 256);
  camera.useCubeFaceViews = true;
  camera.view = translationMatrix(9, 9, 0);
  for (int face = 0; face < 6; ++face)
    camera.cubeFaceViews[face] = translationMatrix(0.1f * face, 0.05f * face, 0);
  VertexGeometry& probe = quad("layers", {{"layer", kUniformLayer},
                                          {"viewingMatrix", kUniformView},
                                          {"mvp_matrx", kUniformModelViewProjection}});
  draw(node(&probe), cube);

  for (int face = 0; face < 6; ++face) {
    const std::vector<Vec4> texels = test::ReadTexture(
        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube->firstName);
    ASSERT_EQ(texels.size(), 256u * 256u);
    ExpectNear(texels[128 * 256 + 128], {face / 6.0f, 0.1f * face, 0.05f * face, 1}, 1e-6f,
               "face " + std::to_string(face));
  }
}

TEST_F(RendererTest, CubeTargetIsClearedFaceByFaceEvenByAPassThatDoesNotClear) {
  auto cube = std::make_shared<FBOCubeMap>();
  camera.setViewport(256, 256);
  draw(node(&quad("layers", {{"layer", kUniformLayer}})), cube);

  pass.state.clears = false;
  renderer.setClearColour(0.3f, 0.3f, 0.3f, 0.3f);
  draw(node(nullptr), cube);
  for (int face = 0; face < 6; ++face) {
    const std::vector<Vec4> texels = test::ReadTexture(
        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube->firstName);
    ExpectNear(texels[128 * 256 + 128], {0.3f, 0.3f, 0.3f, 0.3f}, 1e-6f,
               "face " + std::to_string(face));
  }
}

// A drawing of some faces leaves the others as they were: the clear colour of the earlier
// drawing of all six.
TEST_F(RendererTest, CubeTargetDrawsAndClearsOnlyThePassFaces) {
  auto cube = std::make_shared<FBOCubeMap>();
  camera.setViewport(256, 256);
  renderer.setClearColour(0.3f, 0.3f, 0.3f, 0.3f);
  draw(node(nullptr), cube);
  renderer.setClearColour(0, 0, 0, 0);
  pass.firstLayer = 2;
  pass.layerCount = 2;
  draw(node(&quad("layers", {{"layer", kUniformLayer}})), cube);

  for (int face = 0; face < 6; ++face) {
    const std::vector<Vec4> texels = test::ReadTexture(
        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube->firstName);
    const bool drawn = face == 2 || face == 3;
    ExpectNear(texels[128 * 256 + 128], drawn ? Vec4{face / 6.0f, 0, 0, 1} : Vec4{0.3f, 0.3f, 0.3f, 0.3f}, 1e-6f,
               "face " + std::to_string(face));
  }
}

// A 4 x 4 x 4 RGBA32F volume drawn slice by slice.
class VolumeTarget : public FBO {
 public:
  static constexpr int kSize = 4;
  VolumeTarget() : FBO(kTexture3D, kSize, kSize, kSize, GL_RGBA32F) {
    glGenTextures(1, &firstName);
    glBindTexture(GL_TEXTURE_3D, firstName);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, kSize, kSize, kSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_3D, 0);
    glGenFramebuffers(1, &framebuffer);
    drawBuffers = {GL_COLOR_ATTACHMENT0};
  }
};

TEST_F(RendererTest, VolumeTargetDrawsEverySliceWithItsLayerNumber) {
  auto volume = std::make_shared<VolumeTarget>();
  camera.setViewport(4, 4);
  camera.view = translationMatrix(0.7f, 0, 0);
  VertexGeometry& probe = quad("layers", {{"layer", kUniformLayer},
                                          {"viewingMatrix", kUniformView},
                                          {"mvp_matrx", kUniformModelViewProjection}});
  draw(node(&probe), volume);
  const std::vector<Vec4> texels = test::ReadTexture(GL_TEXTURE_3D, GL_TEXTURE_3D, volume->firstName);
  ASSERT_EQ(texels.size(), 64u);
  for (int slice = 0; slice < 4; ++slice)
    ExpectNear(texels[slice * 16 + 5], {slice / 4.0f, 0.7f, 0, 1}, 1e-6f,
               "slice " + std::to_string(slice));
}

// --- the tree ----------------------------------------------------------------------------------

TEST_F(RendererTest, NodeWithoutGeometryHidesItsSubtreeButNotItsSiblings) {
  const Mat4 leftHalf = translationMatrix(-0.5f, 0, 0) * scaleMatrix(0.5f, 1, 1);
  const Mat4 rightHalf = translationMatrix(0.5f, 0, 0) * scaleMatrix(0.5f, 1, 1);
  SceneNode& root = node(&flatQuad({1, 0, 0, 1}, leftHalf));
  SceneNode& empty = node(nullptr);
  empty.addChild(&node(&flatQuad({0, 0, 1, 1})));  // would cover everything
  root.addChild(&empty);
  root.addChild(&node(&flatQuad({0, 1, 0, 1}, rightHalf)));
  FBOPtr target = target2D();
  draw(root, target);
  const std::vector<Vec4> texels = test::ReadTexture2D(target->firstName);
  ExpectNear(texels[4 * 8 + 1], {1, 0, 0, 1}, 0, "root");
  ExpectNear(texels[4 * 8 + 6], {0, 1, 0, 1}, 0, "sibling after the hidden branch");

  draw(empty, target);
  for (const Vec4& texel : test::ReadTexture2D(target->firstName))
    ExpectNear(texel, {0, 0, 0, 0}, 0, "empty root draws nothing");
}

TEST_F(RendererTest, NegativePassIndexDrawsNothingAndSaysSoOnce) {
  VertexGeometry& quad = flatQuad({0, 1, 0, 1});
  pass.passIndex = -1;
  FBOPtr target = target2D();
  testing::internal::CaptureStderr();
  draw(node(&quad), target);
  draw(node(&quad), target);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Geometry without a usable program for pass index -1: not drawn\n");
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0, 0, 0, 0}, 0, "cleared only");
}

TEST_F(RendererTest, GeometryWithoutProgramIsSkippedWithOneMessageAndItsChildrenDrawn) {
  VertexGeometry& unprogrammed = *geometries.emplace_back(makeScreenQuad());
  SceneNode& root = node(&unprogrammed);
  root.addChild(&node(&flatQuad({0, 1, 0, 1})));
  FBOPtr target = target2D();
  testing::internal::CaptureStderr();
  draw(root, target);
  draw(root, target);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Geometry without a usable program for pass index 0: not drawn\n");
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0, 1, 0, 1}, 0, "child");
}

// --- uniforms ----------------------------------------------------------------------------------

class AnimatedSource : public AnimationSource {
 public:
  Mat4 animatedSourceTransform(float sceneTime) const override {
    return translationMatrix(0, sceneTime, 0);
  }
};

TEST_F(RendererTest, MatrixCodes) {
  VertexGeometry& probe = quad("probe_matrices", test::MatrixProbeUniforms());
  Camera shadow;
  shadow.setPerspective(60, 1, 1, 20);
  shadow.setLookAt({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
  light.shadowCamera = &shadow;
  camera.setPerspective(45, 1, 0.5f, 30);
  camera.setLookAt({1, 2, 3}, {0, 0, 0}, {0, 1, 0});
  camera.saveOldView();
  camera.saveOldProjection();
  probe.placement = translationMatrix(1, 0, 0);
  probe.sourceTransform = scaleMatrix(2, 2, 2);
  SceneNode& root = node(&probe);
  draw(root, target2D());
  const Mat4 firstModel = probe.placement * probe.sourceTransform;

  camera.setLookAt({3, 2, 1}, {0, 0, 0}, {0, 1, 0});
  camera.setPerspective(50, 1, 0.5f, 30);
  probe.placement = rotationMatrix(30, 0, 1, 0);
  draw(root, target2D());
  const Mat4 model = probe.placement * probe.sourceTransform;

  const UniformReader read{program("probe_matrices").program()};
  ExpectNear(read.mat4("identity"), Mat4(), "0 identity");
  ExpectNear(read.mat4("modelMatrix"), model, "1 model");
  ExpectNear(read.mat4("oldModelMatrix"), firstModel, "2 old model: the previous draw's");
  ExpectNear(read.mat4("viewingMatrix"), camera.view, "3 view");
  ExpectNear(read.mat4("oldViewingMatrix"), camera.oldView, "4 old view");
  ExpectNear(read.mat4("projectionMatrix"), camera.projection, "5 projection");
  ExpectNear(read.mat4("oldProjectionMatrix"), camera.oldProjection, "6 old projection");
  ExpectNear(read.mat4("mvp_matrx"), camera.projection * camera.view * model, "8 mvp");
  ExpectNear(read.mat4("oldMvp"), camera.oldProjection * camera.oldView * firstModel, "9 old mvp");
  ExpectNear(read.mat4("mvlight_matrix"), shadow.projection * shadow.view * model, "10 light mvp");
  const Mat3 normal = read.mat3("modelToWorldInverseTranspose3x3");
  const Mat3 expected = normalMatrix(model);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(normal[c][r], expected[c][r], 1e-5f) << "11 normal";
  EXPECT_EQ(probe.currentModel, model);
}

TEST_F(RendererTest, OldModelIsKeptPerPassIndex) {
  VertexGeometry& probe = quad("probe_matrices", {{"oldModelMatrix", kUniformOldModel}});
  configure(probe, "probe_matrices", {{"oldModelMatrix", kUniformOldModel}}, {{"in_position", 0}}, 1);
  SceneNode& root = node(&probe);
  const UniformReader read{program("probe_matrices").program()};
  probe.placement = translationMatrix(1, 0, 0);
  draw(root, target2D());  // pass index 0
  probe.placement = translationMatrix(2, 0, 0);
  pass.passIndex = 1;
  draw(root, target2D());
  ExpectNear(read.mat4("oldModelMatrix"), Mat4(), "first draw with pass index 1");
  probe.placement = translationMatrix(3, 0, 0);
  pass.passIndex = 0;
  draw(root, target2D());
  ExpectNear(read.mat4("oldModelMatrix"), translationMatrix(1, 0, 0), "pass index 0's last");
}

// A walked pass sends no primitive, yet leaves the old models and the double-buffered target as a
// drawing would.
TEST_F(RendererTest, AWalkedPassSendsNothingButStillCounts) {
  VertexGeometry& probe = quad("probe_matrices", {{"oldModelMatrix", kUniformOldModel}});
  SceneNode& root = node(&probe);
  FBOPtr target = target2D(8, true);
  probe.placement = translationMatrix(1, 0, 0);
  GLuint query = 0, primitives = 99;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  walk(root, target);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  EXPECT_EQ(primitives, 0u);
  EXPECT_EQ(target->current, 1);
  EXPECT_EQ(probe.oldModel[0], translationMatrix(1, 0, 0));

  probe.placement = translationMatrix(2, 0, 0);
  draw(root, target);
  const UniformReader read{program("probe_matrices").program()};
  ExpectNear(read.mat4("oldModelMatrix"), translationMatrix(1, 0, 0), "the walked pass's model");
  EXPECT_EQ(target->current, 0);
}

TEST_F(RendererTest, AnimatedGeometryTakesItsModelFromTheAnimationSource) {
  VertexGeometry& probe = quad("probe_matrices", {{"modelMatrix", kUniformModel}});
  const AnimatedSource source;
  probe.fbxSource = &source;
  probe.placement = scaleMatrix(2, 2, 2);
  probe.sourceTransform = translationMatrix(5, 5, 5);  // replaced by the animation
  renderer.time = 1.5f;
  draw(node(&probe), target2D());
  const UniformReader read{program("probe_matrices").program()};
  ExpectNear(read.mat4("modelMatrix"), scaleMatrix(2, 2, 2) * translationMatrix(0, 1.5f, 0),
             "animated model");
}

TEST_F(RendererTest, IntegerCodes) {
  NameMap names = {{"width", kUniformViewportWidth}, {"height", kUniformViewportHeight},
                   {"tex_size", kUniformViewportSize}};
  for (int unit = 0; unit < 8; ++unit) names["unit" + std::to_string(unit)] = kUniformTextureUnit0 + unit;
  camera.setViewport(8, 6);
  draw(node(&quad("probe_integers", names)), target2D());
  const UniformReader read{program("probe_integers").program()};
  EXPECT_EQ(read.integers("width", 1), std::vector<int>{8});
  EXPECT_EQ(read.integers("height", 1), std::vector<int>{6});
  EXPECT_EQ(read.integers("tex_size", 2), (std::vector<int>{8, 6}));
  for (int unit = 0; unit < 8; ++unit)
    EXPECT_EQ(read.integers(("unit" + std::to_string(unit)).c_str(), 1), std::vector<int>{unit});
}

const NameMap kLightNames = {{"lightPosition", kUniformLightPosition},
                             {"lightAmbientColor", kUniformLightAmbient},
                             {"lightDiffuseColor", kUniformLightDiffuse},
                             {"lightSpecularColor", kUniformLightSpecular},
                             {"term1", kUniformLightTerm1},
                             {"term2", kUniformLightTerm2},
                             {"term3", kUniformLightTerm3},
                             {"specular", kUniformLightSpecularExponent}};

TEST_F(RendererTest, LightCodes) {
  light.position = {1, 2, 3};
  light.ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  light.diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
  light.specular = {0.9f, 1.0f, 1.1f, 1.2f};
  light.term1 = 4, light.term2 = 5, light.term3 = 6, light.specularExponent = 7;
  draw(node(&quad("probe_light", kLightNames)), target2D());
  const UniformReader read{program("probe_light").program()};
  EXPECT_EQ(read.vec3("lightPosition"), Vec3(1, 2, 3));
  EXPECT_EQ(read.vec4("lightAmbientColor"), light.ambient);
  EXPECT_EQ(read.vec4("lightDiffuseColor"), light.diffuse);
  EXPECT_EQ(read.vec4("lightSpecularColor"), light.specular);
  EXPECT_EQ(read.number("term1"), 4);
  EXPECT_EQ(read.number("term2"), 5);
  EXPECT_EQ(read.number("term3"), 6);
  EXPECT_EQ(read.number("specular"), 7);
}

TEST_F(RendererTest, UnknownCodesAndAMissingLightSetNothing) {
  NameMap names = kLightNames;
  names["lightPosition"] = 7;
  names["lightAmbientColor"] = 42;
  pass.light = nullptr;
  draw(node(&quad("probe_light", names)), target2D());
  const UniformReader read{program("probe_light").program()};
  EXPECT_EQ(read.vec3("lightPosition"), Vec3());
  EXPECT_EQ(read.vec4("lightAmbientColor"), Vec4());
  EXPECT_EQ(read.vec4("lightDiffuseColor"), Vec4());
  EXPECT_EQ(read.number("specular"), 0);
}

const NameMap kMaterialNames = {{"materialEmissiveColor", kUniformMaterialEmissive},
                                {"materialAmbientColor", kUniformMaterialAmbient},
                                {"materialDiffuseColor", kUniformMaterialDiffuse},
                                {"materialSpecularColor", kUniformMaterialSpecular},
                                {"shininess", kUniformMaterialShininess}};

TEST_F(RendererTest, MaterialCodes) {
  VertexGeometry& probe = quad("probe_material", kMaterialNames);
  probe.material->emissive = {0.1f, 0.2f, 0.3f, 0.4f};
  probe.material->ambient = {0.5f, 0.6f, 0.7f, 0.8f};
  probe.material->diffuse = {0.15f, 0.25f, 0.35f, 0.45f};
  probe.material->specular = {0.55f, 0.65f, 0.75f, 0.85f};
  probe.material->shininess = 32;
  draw(node(&probe), target2D());
  const UniformReader read{program("probe_material").program()};
  EXPECT_EQ(read.vec4("materialEmissiveColor"), probe.material->emissive);
  EXPECT_EQ(read.vec4("materialAmbientColor"), probe.material->ambient);
  EXPECT_EQ(read.vec4("materialDiffuseColor"), probe.material->diffuse);
  EXPECT_EQ(read.vec4("materialSpecularColor"), probe.material->specular);
  EXPECT_EQ(read.number("shininess"), 32);
}

TEST_F(RendererTest, GeometryWithoutMaterialGetsTheDefaults) {
  VertexGeometry& probe = quad("probe_material", kMaterialNames);
  probe.material = nullptr;
  draw(node(&probe), target2D());
  const UniformReader read{program("probe_material").program()};
  EXPECT_EQ(read.vec4("materialAmbientColor"), Vec4(0.1f, 0.1f, 0.1f, 1));
  EXPECT_EQ(read.vec4("materialDiffuseColor"), Vec4(0.9f, 0.9f, 0.9f, 1));
  EXPECT_EQ(read.vec4("materialSpecularColor"), Vec4(0.9f, 0.9f, 0.9f, 1));
  EXPECT_EQ(read.vec4("materialEmissiveColor"), Vec4(0, 0, 0, 1));
  EXPECT_EQ(read.number("shininess"), 1);
}

TEST_F(RendererTest, FrameCodesAndBonePalettes) {
  const NameMap names = {{"deltaTime", kUniformDeltaTime},
                         {"volumeSize", kUniformVolumeSize},
                         {"eyePosition", kUniformEyePosition},
                         {"Bones", kUniformBones},
                         {"oldBones", kUniformOldBones}};
  VertexGeometry& probe = quad("probe_frame", names);
  probe.boneCount = 3;
  for (int i = 0; i < 3; ++i) {
    probe.bones.push_back(translationMatrix(1.0f + i, 0, 0));
    probe.oldBones.push_back(translationMatrix(0, 1.0f + i, 0));
  }
  renderer.deltaTime = 0.04f;
  camera.setLookAt({4, 5, 6}, {0, 0, 0}, {0, 1, 0});
  draw(node(&probe), target2D());
  const UniformReader read{program("probe_frame").program()};
  EXPECT_FLOAT_EQ(read.number("deltaTime"), 0.04f);
  EXPECT_EQ(read.vec3("volumeSize"), Vec3(64, 64, 64));
  EXPECT_EQ(read.vec3("eyePosition"), Vec3(4, 5, 6));
  for (int i = 0; i < 3; ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    EXPECT_EQ(read.mat4(("Bones" + index).c_str()), probe.bones[i]) << i;
    EXPECT_EQ(read.mat4(("oldBones" + index).c_str()), probe.oldBones[i]) << i;
  }
}

TEST_F(RendererTest, EyeFollowsTheLastCubeFace) {
  VertexGeometry& probe = quad("probe_frame", {{"eyePosition", kUniformEyePosition}});
  camera.setLookAt({1, 1, 1}, {0, 0, 0}, {0, 1, 0});
  camera.setCubeFaceView(5, {7, 8, 9}, {7, 8, 8}, {0, -1, 0});
  draw(node(&probe), target2D());
  EXPECT_EQ(UniformReader{program("probe_frame").program()}.vec3("eyePosition"), Vec3(7, 8, 9));
}

// --- attributes ----------------------------------------------------------------------------------

const NameMap kAttributeNames = {{"in_position", kAttributePosition}, {"in_normal", kAttributeNormal},
                                 {"in_texCoord", kAttributeTexCoord}, {"in_color", kAttributeColour},
                                 {"in_tangent", kAttributeSet1},      {"in_binormal", kAttributeSet2}};

VertexGeometryPtr StreamQuad(bool withExtraSets) {
  const std::vector<Vec4> positions = {{-1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1}, {1, -1, 0, 1}};
  return std::make_unique<VertexGeometry>(
      positions, std::vector<Vec3>(4, Vec3(0, 0, 1)), std::vector<Vec2>(4, Vec2(0.25f, 0.5f)),
      withExtraSets ? std::vector<Vec4>(4, Vec4(1, 0, 0, 1)) : std::vector<Vec4>(),
      withExtraSets ? std::vector<Vec4>(4, Vec4(0, 1, 0, 1)) : std::vector<Vec4>(),
      std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

TEST_F(RendererTest, AttributeCodesBindTheirStreamsAndMissingStreamsBindNothing) {
  const struct {
    float stream;
    bool withExtraSets;
    Vec4 colour;
  } cases[] = {
      {1, true, {0, 0, 1, 1}},        // normals
      {2, true, {0.25f, 0.5f, 0, 0}},  // texture coordinates
      {4, true, {0, 0, 0, 1}},        // no colours: the attribute's default value
      {5, true, {1, 0, 0, 1}},        // set 1
      {6, true, {0, 1, 0, 1}},        // set 2
      {5, false, {0, 0, 0, 1}},       // no set 1
      {6, false, {0, 0, 0, 1}},       // no set 2
  };
  for (const auto& c : cases) {
    const std::string where = "stream " + std::to_string(c.stream) +
                              (c.withExtraSets ? " with sets" : " without sets");
    VertexGeometry& g = add(StreamQuad(c.withExtraSets), "attributes", {}, kAttributeNames);
    CustomUniform stream{0, kUniformFloat, &c.stream, "stream"};
    g.customUniforms.resize(1);
    g.customUniforms[0].push_back(&stream);
    g.resolveCustomUniforms(0);
    FBOPtr target = target2D();
    draw(node(&g), target);
    ExpectNear(test::ReadTexture2D(target->firstName)[27], c.colour, 1e-6f, where);

    const GLuint program = this->program("attributes").program();
    const GLint tangent = glGetAttribLocation(program, "in_tangent");
    glBindVertexArray(g.vertexArray);
    GLint enabled = -1, buffer = -1;
    glGetVertexAttribiv(tangent, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(tangent, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindVertexArray(0);
    EXPECT_EQ(enabled, c.withExtraSets ? 1 : 0) << where;
    EXPECT_EQ(buffer, c.withExtraSets ? static_cast<GLint>(g.texCoordBuffers[1]) : 0) << where;
  }
}

// The cube's colours go through code 4; with depth testing its near face (z = -1) shows, coloured
// (x, y, 0) by corner.
TEST_F(RendererTest, UnitCubeDrawsItsNearFaceWithCornerColours) {
  const float stream = kAttributeColour;
  VertexGeometry& cube = add(makeUnitCube(), "attributes", {}, kAttributeNames);
  CustomUniform streamUniform{0, kUniformFloat, &stream, "stream"};
  cube.customUniforms = {{&streamUniform}};
  cube.resolveCustomUniforms(0);
  FBOPtr target = target2D();
  glEnable(GL_DEPTH_TEST);
  draw(node(&cube), target);
  glDisable(GL_DEPTH_TEST);
  const std::vector<Vec4> texels = test::ReadTexture2D(target->firstName);
  ExpectNear(texels[4 * 8 + 4], {0.5625f, 0.5625f, 0, 1}, 1e-5f, "centre");
  ExpectNear(texels[0], {0.0625f, 0.0625f, 0, 1}, 1e-5f, "bottom left corner");
}

TEST_F(RendererTest, AnEmptyCustomUniformEntryIsSkipped) {
  VertexGeometry& g = flatQuad({0, 1, 0, 1});
  g.customUniforms = {{nullptr}};
  g.resolveCustomUniforms(0);
  FBOPtr target = target2D();
  draw(node(&g), target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0, 1, 0, 1}, 0, "drawn");
}

TEST_F(RendererTest, OneGeometryFollowsTheAttributeLayoutOfEachPassProgram) {
  VertexGeometry& g = flatQuad({1, 1, 0, 1});
  configure(g, "flat_moved", {{"mvp_matrx", kUniformModelViewProjection},
                              {"materialDiffuseColor", kUniformMaterialDiffuse}},
            {{"in_position", kAttributePosition}}, 1);
  SceneNode& root = node(&g);
  for (int passIndex : {0, 1, 0, 1}) {
    pass.passIndex = passIndex;
    FBOPtr target = target2D();
    draw(root, target);
    ExpectNear(test::ReadTexture2D(target->firstName)[9], {1, 1, 0, 1}, 0,
               "pass index " + std::to_string(passIndex));
  }
}

// Two one-pixel points on the same pixel: the one drawn last shows, so the order of the installed
// index buffer decides.
TEST_F(RendererTest, PointsDrawInTheOrderOfTheInstalledIndexBuffer) {
  const Vec4 pixelCentre(-0.875f, -0.875f, 0, 1);
  VertexGeometry& points = add(
      std::make_unique<VertexGeometry>(std::vector<Vec4>(2, pixelCentre), std::vector<Vec3>(2),
                                       std::vector<Vec2>(2),
                                       std::vector<Vec4>{{1, 0, 0, 1}, {0, 1, 0, 1}},
                                       std::vector<Vec4>(), std::vector<uint32_t>{0, 1}),
      "points", {}, {{"in_position", kAttributePosition}, {"in_tangent", kAttributeSet1}});
  points.drawMode = Geometry::kPoints;
  SceneNode& root = node(&points);
  FBOPtr target = target2D();
  draw(root, target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0, 1, 0, 1}, 0, "buffer order");

  const uint32_t reversed[] = {1, 0};
  GLuint sorted = 0;
  glGenBuffers(1, &sorted);
  glBindBuffer(GL_ARRAY_BUFFER, sorted);
  glBufferData(GL_ARRAY_BUFFER, sizeof(reversed), reversed, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  points.indexBuffer = sorted;
  draw(root, target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {1, 0, 0, 1}, 0, "sorted order");

  points.indexCount = 1;  // only the first index of the installed order
  draw(root, target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0, 1, 0, 1}, 0, "one point");
  points.indexBuffer = 0;  // not the geometry's to delete
  glDeleteBuffers(1, &sorted);
}

// --- textures ----------------------------------------------------------------------------------

TEST_F(RendererTest, TexturesAreBoundByUnitForTheDrawAndUnboundAfterThePass) {
  FBOPtr source = target2D();
  draw(node(&flatQuad({0.5f, 0.25f, 1, 1})), source);
  VertexGeometry& reader = quad("accumulate", {{"tex0", kUniformTextureUnit0}});
  reader.textures[0] = source;
  FBOPtr target = target2D();
  draw(node(&reader), target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0.75f, 0.25f, 1, 1}, 1e-6f, "sampled");
  GLint bound = -1;
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0) << "after the pass";
}

// The first geometry binds its texture but covers no pixel; the second has no texture on that
// unit and must sample nothing rather than the first's leftover binding.
TEST_F(RendererTest, EachDrawSeesOnlyItsOwnTextures) {
  FBOPtr source = target2D();
  draw(node(&flatQuad({0.5f, 0.25f, 1, 1})), source);
  VertexGeometry& reader = quad("accumulate", {{"tex0", kUniformTextureUnit0}});
  reader.textures[0] = source;
  reader.placement = scaleMatrix(0, 0, 0);
  VertexGeometry& withoutTexture = quad("accumulate", {{"tex0", kUniformTextureUnit0}});
  SceneNode& root = node(&reader);
  root.addChild(&node(&withoutTexture));
  FBOPtr target = target2D();
  draw(root, target);
  ExpectNear(test::ReadTexture2D(target->firstName)[0], {0.25f, 0, 0, 1}, 1e-6f, "unbound unit");
}

// --- kept targets --------------------------------------------------------------------------------

// Paint put into a target behind the renderer's back: a pass that keeps its target leaves it,
// a pass that draws covers it.
const Vec4 kPaint{0.9f, 0.1f, 0.9f, 1};

void Paint(const FBO& target) {
  Vec4 clearColour;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glClearColor(kPaint.x, kPaint.y, kPaint.z, kPaint.w);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clearColour.x, clearColour.y, clearColour.z, clearColour.w);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool ShowsPaint(const FBO& target) {
  for (const Vec4& texel : test::ReadTexture2D(target.firstName))
    if (texel.x == kPaint.x && texel.y == kPaint.y && texel.z == kPaint.z && texel.w == kPaint.w) return true;
  return false;
}

// A flat quad whose colour is a custom uniform, under a quad that samples a texture drawn by
// another pass: every kind of input a pass has.
struct KeptScene {
  VertexGeometry* sourceQuad = nullptr;
  VertexGeometry* flat = nullptr;
  VertexGeometry* reader = nullptr;
  SceneNode* root = nullptr;
  RenderPass sourcePass;
  FBOPtr source, target;
  CustomUniform colour;
  float colourValue[4] = {0.2f, 0.4f, 0.6f, 1};
};

class KeptTargetTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    scene.source = target2D();
    scene.target = target2D();
    scene.sourceQuad = &flatQuad({0.5f, 0.25f, 1, 1});
    scene.sourcePass.root = &node(scene.sourceQuad);
    scene.sourcePass.camera = &camera;
    scene.sourcePass.setTarget(scene.source);
    renderer.renderPass(&scene.sourcePass);

    scene.flat = &quad("flat", {{"mvp_matrx", kUniformModelViewProjection}});
    scene.colour.type = kUniformVec4;
    scene.colour.name = "materialDiffuseColor";
    scene.colour.value = scene.colourValue;
    scene.flat->customUniforms.resize(1);
    scene.flat->customUniforms[0].push_back(&scene.colour);
    scene.flat->resolveCustomUniforms(0);
    scene.reader = &quad("accumulate", {{"tex0", kUniformTextureUnit0}});
    scene.reader->textures[0] = scene.source;
    scene.reader->placement = translationMatrix(0.5f, 0, 0) * scaleMatrix(0.5f, 1, 1);
    scene.root = &node(scene.flat);
    scene.root->addChild(&node(scene.reader));
  }
  // Draws (twice: the first drawing also gives each geometry its old model matrix), changes,
  // paints the target and draws again: true when the last drawing kept the paint.
  bool keptAfter(const std::function<void()>& change, const std::function<void()>& undo = {}) {
    draw(*scene.root, scene.target);
    draw(*scene.root, scene.target);
    change();
    Paint(*scene.target);
    draw(*scene.root, scene.target);
    if (undo) undo();
    return ShowsPaint(*scene.target);
  }

  KeptScene scene;
};

TEST_F(KeptTargetTest, APassDrawnAgainFromTheSameInputsKeepsItsTarget) {
  EXPECT_TRUE(keptAfter([] {}));
  Paint(*scene.target);
  renderer.renderPass(&scene.sourcePass);
  draw(*scene.root, scene.target);
  EXPECT_TRUE(ShowsPaint(*scene.target)) << "a kept source keeps its reader's target too";
}

TEST_F(KeptTargetTest, AnyChangedInputDrawsAgain) {
  struct Change {
    const char* what;
    std::function<void()> change, undo;
  };
  const Change changes[] = {
      {"the camera moved", [&] { camera.view = translationMatrix(0.25f, 0, 0); }, [&] { camera.view = Mat4(); }},
      {"the light moved", [&] { light.position = {1, 2, 3}; }, [&] { light.position = {}; }},
      {"a geometry moved", [&] { scene.reader->placement = Mat4(); }, {}},
      {"its material changed", [&] { scene.flat->material->ambient = {0, 0, 1, 1}; }, {}},
      {"a custom uniform's value changed", [&] { scene.colourValue[1] = 0.5f; }, {}},
      {"a sampled texture was drawn anew", [&] {
         scene.sourceQuad->material->diffuse = {0, 1, 0, 1};
         renderer.renderPass(&scene.sourcePass);
       }, {}},
      {"another pass drew into its target", [&] {
         RenderPass other = scene.sourcePass;
         other.setTarget(scene.target);
         renderer.renderPass(&other);
       }, {}},
      {"blending was switched on", [&] { pass.state.blends = true; }, [&] { pass.state.blends = false; }},
      {"culling changed", [&] { pass.state.cull = PassState::Cull::kBack; },
       [&] { pass.state.cull = PassState::Cull::kNone; }},
      {"depth writes changed", [&] { pass.state.depthWrites = false; }, [&] { pass.state.depthWrites = true; }},
      {"the velocity is kept", [&] { pass.state.velocityKept = true; }, [&] { pass.state.velocityKept = false; }},
      {"the clear colour changed", [&] { renderer.setClearColour(0, 0, 0, 1); },
       [&] { renderer.setClearColour(0, 0, 0, 0); }},
      {"it no longer clears", [&] { pass.state.clears = false; }, [&] { pass.state.clears = true; }},
      {"it draws other layers", [&] { pass.layerCount = 1; }, [&] { pass.layerCount = 0; }},
  };
  for (const Change& change : changes) EXPECT_FALSE(keptAfter(change.change, change.undo)) << change.what;
}

TEST_F(KeptTargetTest, AfterAKeptPassTheModelMatricesAreThoseADrawingLeaves) {
  draw(*scene.root, scene.target);
  scene.reader->placement = translationMatrix(0.5f, 0, 0);
  draw(*scene.root, scene.target);
  const Mat4 moved = scene.reader->placement * scene.reader->sourceTransform;
  draw(*scene.root, scene.target);
  ExpectNear(scene.reader->currentModel, moved, "current model");
  ExpectNear(scene.reader->oldModel[0], moved, "old model");
}

TEST_F(KeptTargetTest, AWalkedPassWritesNothingButItsModelMatrices) {
  draw(*scene.root, scene.target);
  Paint(*scene.target);
  scene.reader->placement = translationMatrix(0.5f, 0, 0);
  walk(*scene.root, scene.target);
  EXPECT_TRUE(ShowsPaint(*scene.target));
  ExpectNear(scene.reader->oldModel[0], scene.reader->placement * scene.reader->sourceTransform, "old model");
}

TEST_F(KeptTargetTest, TheEnvironmentSwitchDrawsEveryPass) {
  setenv("LUMIVANE_DRAW_EVERY_PASS", "1", 1);
  RendererOpenGL drawingEveryPass;
  unsetenv("LUMIVANE_DRAW_EVERY_PASS");
  pass.root = scene.root;
  pass.setTarget(scene.target);
  drawingEveryPass.renderPass(&pass);
  Paint(*scene.target);
  drawingEveryPass.renderPass(&pass);
  EXPECT_FALSE(ShowsPaint(*scene.target));
}

// --- error check -------------------------------------------------------------------------------

TEST_F(RendererTest, CheckErrorsReturnsTheErrorItReports) {
  glViewport(0, 0, -1, -1);
  testing::internal::CaptureStderr();
  const int reported = renderer.checkErrors();
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported, GL_INVALID_VALUE);
  EXPECT_EQ(console, "GL - GL_INVALID_VALUE: Numeric argument out of range.\n");
  EXPECT_EQ(renderer.checkErrors(), GL_NO_ERROR) << "nothing left pending";
}

}  // namespace
}  // namespace lumivane
