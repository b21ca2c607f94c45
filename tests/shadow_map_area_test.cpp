// The shadow map drawn only where it can change: the casters' area in the light's view (plain
// meshes by their boxes, skinned ones bone by bone) holds every texel the shadow program
// writes, and a shadow pass and two blurs drawn over the areas frame after frame leave the
// same map, bit for bit, as drawing all of it. The real shadow and blur programs draw.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/setup/ProgramInterfaces.h"
#include "core/ContentVersions.h"
#include "core/CustomUniform.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/CoveredArea.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "app/frame/ShadowMapAreas.h"
#include "scene/SkinBounds.h"
#include "scene/VertexGeometry.h"
#include "support/GlReadback.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

constexpr int kMapSize = 128;
constexpr int kShadowPass = 1;

// A built program with the names and placement flags the demo gives it.
struct BuiltProgram {
  explicit BuiltProgram(const std::string& baseName)
      : interface(ProgramInterfaceOf(baseName)), shader("../shader/" + baseName) {
    shader.bindFragmentOutput("out_color");
  }
  void use(Geometry& geometry, int passIndex) {
    geometry.setShader(&shader, passIndex);
    geometry.resolveAttributes(passIndex, interface.attributes);
    geometry.resolveUniforms(passIndex, interface.uniforms);
    geometry.setPlacedByCamera(passIndex, interface.placedByCamera);
    geometry.setPlacedThroughBones(passIndex, interface.placedThroughBones);
  }
  const ProgramInterface& interface;
  Shader shader;
};

FBOPtr ShadowTarget(bool doubleBuffered) {
  return std::make_shared<FBO>(kMapSize, kMapSize, doubleBuffered, GL_RG32F, GL_LINEAR, GL_LINEAR, 0, 1);
}

// The unit cube's corners moved by bones: bone 0 carries the left half (x < 0), bone 1 the
// right half; blended, every corner goes half way with each.
enum class Skin { kNone, kTwoHalves, kBlended, kNegativeWeight, kBoneBeyondPalette };

VertexGeometryPtr SkinnedCube(Skin skin) {
  const VertexGeometryPtr cube = makeUnitCube();
  std::vector<Vec4> indices, weights;
  for (const Vec4& corner : cube->positions) {
    const bool right = corner.x > 0;
    switch (skin) {
      case Skin::kBlended:
        indices.push_back({0, 1, 0, 0});
        weights.push_back({0.5f, 0.5f, 0, 0});
        break;
      case Skin::kNegativeWeight:
        indices.push_back({0, 1, 0, 0});
        weights.push_back({1.5f, -0.5f, 0, 0});
        break;
      case Skin::kBoneBeyondPalette:
        indices.push_back({right ? 5.0f : 0.0f, 0, 0, 0});
        weights.push_back({1, 0, 0, 0});
        break;
      default:
        indices.push_back({right ? 1.0f : 0.0f, 0, 0, 0});
        weights.push_back({1, 0, 0, 0});
        break;
    }
  }
  return std::make_unique<VertexGeometry>(cube->positions, cube->normals, std::vector<Vec2>(cube->positions.size()),
                                          indices, weights, cube->indices, 2);
}

class ShadowMapArea : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hasContext);
    ASSERT_TRUE(shadow.shader.linked() && shadowSkeleton.shader.linked());
    light.setViewport(kMapSize, kMapSize);
    light.setPerspective(45, 1, 1, 250);
    light.setLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    renderer.setClearColour(0, 0, 0, 0);
    renderer.disableCulling();
  }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  // The pass over the caster alone, as the demo's shadow pass draws its casters.
  RenderPass ShadowPassOf(SceneNode& root, const FBOPtr& target) {
    RenderPass pass;
    pass.passIndex = kShadowPass;
    pass.root = &root;
    pass.camera = &light;
    pass.setTarget(target);
    return pass;
  }

  // Before the programs are built.
  const bool hasContext = test::RequireGlContext() != nullptr;
  Camera light;
  RendererOpenGL renderer;
  BuiltProgram shadow{"shadow"}, shadowSkeleton{"shadow_skeleton"};
};

enum class Expected { kBounded, kNoBound };

struct CasterCase {
  const char* name;
  Mat4 model;
  Skin skin;
  Mat4 rightBone;
  Expected expected;
  // False where the bound is looser by design: a blend lies within the hull of its bones'
  // boxes, a caster clipped by the near plane draws less than its box.
  bool tight = true;
};

void PrintTo(const CasterCase& c, std::ostream* out) { *out << c.name; }

class CasterArea : public ShadowMapArea, public testing::WithParamInterface<CasterCase> {};

// Every texel the pass writes lies in the area, and the area is the drawn texels' box with no
// more than its margin around them.
TEST_P(CasterArea, HoldsEveryTexelTheShadowProgramWrites) {
  const CasterCase& c = GetParam();
  VertexGeometryPtr caster = c.skin == Skin::kNone ? makeUnitCube() : SkinnedCube(c.skin);
  (c.skin == Skin::kNone ? shadow : shadowSkeleton).use(*caster, kShadowPass);
  caster->placement = c.model;
  if (c.skin != Skin::kNone) caster->bones[1] = c.rightBone;
  SceneNode root(caster.get());
  const FBOPtr map = ShadowTarget(false);
  RenderPass pass = ShadowPassOf(root, map);

  const std::optional<TexelRect> area = CoveredArea(pass, 0);
  renderer.renderPass(&pass);
  if (c.expected == Expected::kNoBound) {
    EXPECT_FALSE(area.has_value());
    return;
  }
  ASSERT_TRUE(area.has_value());
  TexelRect drawn;
  const std::vector<Vec4> texels = test::ReadTexture2D(map->firstName);
  for (int y = 0; y < kMapSize; ++y)
    for (int x = 0; x < kMapSize; ++x)
      if (texels[y * kMapSize + x].x != 0) drawn = Union(drawn, {x, y, x + 1, y + 1});
  ASSERT_FALSE(drawn.empty()) << "the case should draw into the map";
  EXPECT_EQ(Union(*area, drawn), *area) << "a written texel outside the area";
  const TexelRect nearDrawn = Widened(drawn, 4, 4, kMapSize, kMapSize);
  if (c.tight) {
    EXPECT_EQ(Union(nearDrawn, *area), nearDrawn) << "the area is far larger than what is drawn";
  }
}

// The light looks down -z from the origin, 45 degrees wide; its near plane is at z = -1.
INSTANTIATE_TEST_SUITE_P(
    Casters, CasterArea,
    testing::Values(
        CasterCase{"InFront", translationMatrix(0, 0, -8), Skin::kNone, {}, Expected::kBounded},
        CasterCase{"OffToOneSide", translationMatrix(2.5f, -1, -8), Skin::kNone, {}, Expected::kBounded},
        CasterCase{"PartlyOffTheMap", translationMatrix(3.5f, 0, -8), Skin::kNone, {}, Expected::kBounded},
        CasterCase{"AcrossTheLightsNearPlane", translationMatrix(0, 0, -1.5f), Skin::kNone, {}, Expected::kBounded,
                   false},
        CasterCase{"ReachingBehindTheLight", translationMatrix(0.5f, 0, -0.8f), Skin::kNone, {}, Expected::kNoBound},
        CasterCase{"AroundTheLight", scaleMatrix(4, 4, 4), Skin::kNone, {}, Expected::kNoBound},
        CasterCase{"SkinnedAtRest", translationMatrix(0, 0, -8), Skin::kTwoHalves, {}, Expected::kBounded},
        CasterCase{"SkinnedHalfMovedAway", translationMatrix(0, 0, -8), Skin::kTwoHalves,
                   translationMatrix(2, 1, 0), Expected::kBounded},
        CasterCase{"SkinnedHalfTurned", translationMatrix(-1, 0, -10), Skin::kTwoHalves,
                   rotationMatrix(70, 0, 0, 1), Expected::kBounded},
        CasterCase{"SkinnedBlend", translationMatrix(0, 0, -8), Skin::kBlended, translationMatrix(0, 2.5f, 0),
                   Expected::kBounded, false},
        CasterCase{"SkinnedBoneBehindTheLight", translationMatrix(0, 0, -8), Skin::kTwoHalves,
                   translationMatrix(0, 0, 9), Expected::kNoBound},
        CasterCase{"NegativeWeight", translationMatrix(0, 0, -8), Skin::kNegativeWeight, {}, Expected::kNoBound},
        CasterCase{"BoneBeyondThePalette", translationMatrix(0, 0, -8), Skin::kBoneBeyondPalette, {},
                   Expected::kNoBound}),
    [](const auto& info) { return std::string(info.param.name); });

// Casters that draw nothing cover nothing: behind the light or beyond its far plane, a box
// wholly outside its view adds no texel; a geometry without a program for the pass is not drawn.
TEST_F(ShadowMapArea, CastersThatDrawNothingCoverNothing) {
  VertexGeometryPtr behind = makeUnitCube(), beyond = makeUnitCube(), unused = makeUnitCube();
  shadow.use(*behind, kShadowPass);
  shadow.use(*beyond, kShadowPass);
  behind->placement = translationMatrix(0, 0, 8);
  beyond->placement = translationMatrix(0, 0, -300);
  unused->placement = scaleMatrix(4, 4, 4);  // around the light: would have no bound if drawn
  SceneNode root(behind.get()), beyondNode(beyond.get()), unusedNode(unused.get());
  root.addChild(&beyondNode);
  root.addChild(&unusedNode);
  const RenderPass pass = ShadowPassOf(root, ShadowTarget(false));
  const std::optional<TexelRect> area = CoveredArea(pass, 0);
  ASSERT_TRUE(area.has_value());
  EXPECT_TRUE(area->empty());
}

// A caster whose program places it some other way, or a mesh whose positions were replaced,
// has no bound: the whole map is what the pass can colour.
TEST_F(ShadowMapArea, NoBoundForVerticesPlacedOtherwise) {
  VertexGeometryPtr cube = makeUnitCube();
  shadow.use(*cube, kShadowPass);
  cube->placement = translationMatrix(0, 0, -8);
  SceneNode root(cube.get());
  RenderPass pass = ShadowPassOf(root, ShadowTarget(false));
  EXPECT_TRUE(CoveredArea(pass, 0).has_value());
  cube->setPlacedByCamera(kShadowPass, false);
  EXPECT_FALSE(CoveredArea(pass, 0).has_value());
  VertexGeometryPtr skinned = SkinnedCube(Skin::kTwoHalves);
  shadowSkeleton.use(*skinned, kShadowPass);
  skinned->placement = translationMatrix(0, 0, -8);
  root.geometry = skinned.get();
  EXPECT_TRUE(CoveredArea(pass, 0).has_value());
  skinned->texCoordBuffers[1] = skinned->texCoordBuffers[2];
  EXPECT_FALSE(CoveredArea(pass, 0).has_value());
}

// Each bone's box holds the positions it carries a share of; a vertex of no weight (or of a sum
// of weights a denormal flush would make zero) stays where it is; streams the skinning program
// would not blend convexly have no bounds.
TEST(SkinBounds, BoxesPerBoneAndForTheUnweighted) {
  const std::vector<Vec4> positions = {{0, 0, 0, 1}, {1, 2, 3, 1}, {-1, 5, 0, 1}, {4, 4, 4, 1}};
  const std::vector<Vec4> indices = {{0, 2, 0, 0}, {2, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
  const std::vector<Vec4> weights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1e-38f, 0, 0, 0}};
  const SkinBounds bounds = SkinBoundsOf(positions, indices, weights);
  ASSERT_TRUE(bounds.known);
  EXPECT_EQ(bounds.bonesRead, 3);
  ASSERT_EQ(bounds.perBone.size(), 3u);
  EXPECT_TRUE(bounds.perBone[0].known);
  EXPECT_FALSE(bounds.perBone[1].known) << "bone 1 carries only a vertex of no weight";
  ASSERT_TRUE(bounds.perBone[2].known);
  EXPECT_EQ(bounds.perBone[2].low.z, 0.0f);
  EXPECT_EQ(bounds.perBone[2].high.z, 3.0f);
  ASSERT_TRUE(bounds.unweighted.known);
  EXPECT_EQ(bounds.unweighted.low.x, -1.0f);
  EXPECT_EQ(bounds.unweighted.high.x, 4.0f);

  const Vec4 one{1, 0, 0, 0}, index{0, 0, 0, 0};
  EXPECT_FALSE(SkinBoundsOf({{0, 0, 0, 0.5f}}, {index}, {one}).known) << "a position not of w = 1";
  EXPECT_FALSE(SkinBoundsOf({{0, 0, 0, 1}}, {index}, {{NAN, 0, 0, 0}}).known) << "a weight that is no number";
  EXPECT_FALSE(SkinBoundsOf({{0, 0, 0, 1}}, {{-1, 0, 0, 0}}, {one}).known) << "an index below zero";
  EXPECT_FALSE(SkinBoundsOf({{0, 0, 0, 1}, {1, 1, 1, 1}}, {index}, {one}).known) << "streams shorter than positions";
}

// The blurs' screen quad fills the map.
Camera BlurQuadCamera() {
  Camera camera;
  camera.setViewport(kMapSize, kMapSize);
  camera.setOrtho(-1, 1, -1, 1, -20, 20);
  camera.setLookAt({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
  return camera;
}

// One shadow map with its two blurs, as the demo draws it.
struct ShadowChain {
  ShadowChain(SceneNode& casters, Camera& light, Camera& quadCamera, BuiltProgram& blurProgram)
      : unblurred(ShadowTarget(false)), blurred(ShadowTarget(true)),
        areas(shadow, {{&blur[0], &steps[0], &width}, {&blur[1], &steps[1], &width}}) {
    shadow.passIndex = kShadowPass;
    shadow.root = &casters;
    shadow.camera = &light;
    shadow.setTarget(unblurred);
    const FBOPtr sources[] = {unblurred, blurred};
    for (int k = 0; k < 2; ++k) {
      quads[k] = makeScreenQuad();
      quads[k]->customUniforms.resize(2);
      blurProgram.use(*quads[k], k);
      uniforms[k][0] = {0, kUniformVec2, &steps[k].x, "step_size"};
      uniforms[k][1] = {0, kUniformFloat, &width, "filter_width"};
      for (CustomUniform& uniform : uniforms[k]) quads[k]->customUniforms[k].push_back(&uniform);
      quads[k]->resolveCustomUniforms(k);
      quads[k]->textures[0] = sources[k];
      nodes[k] = std::make_unique<SceneNode>(quads[k].get());
      blur[k].passIndex = k;
      blur[k].root = nodes[k].get();
      blur[k].camera = &quadCamera;
      blur[k].setTarget(blurred);
    }
  }

  void draw(RendererOpenGL& renderer, bool partial) {
    areas.chooseShadowArea(renderer, partial);
    renderer.renderPass(&shadow);
    areas.chooseBlurAreas(renderer);
    renderer.renderPass(&blur[0]);
    renderer.renderPass(&blur[1]);
    areas.drawn();
  }

  std::vector<Vec4> map() const { return test::ReadTexture2D(blurred->readName()); }

  FBOPtr unblurred, blurred;
  RenderPass shadow, blur[2];
  Vec2 steps[2] = {{1, 0}, {0, 1}};
  float width = 5;
  VertexGeometryPtr quads[2];
  CustomUniform uniforms[2][2];
  std::unique_ptr<SceneNode> nodes[2];
  ShadowMapAreas areas;
};

struct Move {
  const char* what;
  Mat4 model;
};

// Frame after frame the caster moves: the map drawn over the areas equals the map drawn whole,
// and once the casters have been placed the areas are smaller than the map.
TEST_F(ShadowMapArea, AreasFrameAfterFrameLeaveTheMapAFullDrawingLeaves) {
  Camera quadCamera = BlurQuadCamera();
  BuiltProgram blurProgram("shadow_blur");
  VertexGeometryPtr caster = makeUnitCube();
  shadow.use(*caster, kShadowPass);
  SceneNode root(caster.get());
  ShadowChain areas(root, light, quadCamera, blurProgram), whole(root, light, quadCamera, blurProgram);

  const Move moves[] = {
      {"first frame", translationMatrix(-2, 0, -8)},
      {"standing still", translationMatrix(-2, 0, -8)},
      {"out of the last frame's area", translationMatrix(2.5f, 1, -8)},
      {"turned where it stands", translationMatrix(2.5f, 1, -8) * rotationMatrix(30, 0, 1, 1)},
      {"behind the light", translationMatrix(0, 0, 8)},
      {"back in view", translationMatrix(-1, -1.5f, -12)},
      {"across the near plane", translationMatrix(0, 0, -1.5f)},
      {"far off to a corner", translationMatrix(-3, -3, -9)},
      {"off the map", translationMatrix(-40, 0, -8)},
      {"in view again", translationMatrix(0, 0, -8)},
  };
  bool anySmallerArea = false;
  for (const Move& move : moves) {
    caster->placement = move.model;
    areas.draw(renderer, true);
    whole.draw(renderer, false);
    ASSERT_FALSE(whole.shadow.drawnArea.has_value());
    if (areas.blur[1].drawnArea && areas.blur[1].drawnArea->width() < kMapSize) anySmallerArea = true;
    EXPECT_EQ(test::ReadTexture2D(areas.unblurred->firstName), test::ReadTexture2D(whole.unblurred->firstName))
        << move.what;
    EXPECT_EQ(areas.map(), whole.map()) << move.what;
  }
  EXPECT_TRUE(anySmallerArea);
}

// Anything else writing a target, or a blur set up otherwise, makes the next frame draw it whole.
TEST_F(ShadowMapArea, WholeMapAfterAnythingTheAreasCannotVouchFor) {
  Camera quadCamera = BlurQuadCamera();
  BuiltProgram blurProgram("shadow_blur");
  VertexGeometryPtr caster = makeUnitCube();
  shadow.use(*caster, kShadowPass);
  caster->placement = translationMatrix(0, 0, -8);
  SceneNode root(caster.get());
  ShadowChain chain(root, light, quadCamera, blurProgram);
  chain.draw(renderer, true);
  chain.draw(renderer, true);
  ASSERT_TRUE(chain.shadow.drawnArea.has_value());

  MarkTextureWritten(chain.unblurred->firstName);
  chain.draw(renderer, true);
  EXPECT_FALSE(chain.shadow.drawnArea.has_value()) << "after another write of the map";
  chain.draw(renderer, true);
  EXPECT_TRUE(chain.blur[1].drawnArea.has_value());

  chain.width = 4;
  chain.draw(renderer, true);
  EXPECT_TRUE(chain.shadow.drawnArea.has_value());
  EXPECT_FALSE(chain.blur[0].drawnArea.has_value()) << "after the blur's width changed";
  EXPECT_FALSE(chain.blur[1].drawnArea.has_value());

  renderer.setClearColour(0, 0, 0, 1);
  chain.draw(renderer, true);
  EXPECT_FALSE(chain.shadow.drawnArea.has_value()) << "after the clear colour changed";
  renderer.setClearColour(0, 0, 0, 0);

  chain.areas.drawWhole();
  chain.draw(renderer, true);
  EXPECT_FALSE(chain.shadow.drawnArea.has_value()) << "after a frame drawn whole";
  chain.draw(renderer, false);
  EXPECT_FALSE(chain.shadow.drawnArea.has_value()) << "when asked for the whole map";
}

}  // namespace
}  // namespace lumivane
