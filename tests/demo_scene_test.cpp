// The demo's own scene, built once for the whole suite: the set-up's console lines, the
// post-effect switches and the flag actions, the keyboard and the mouse.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/startup/ComputeDevice.h"
#include "app/timeline/DemoFlags.h"
#include "app/timeline/Timeline.h"
#include "app/state/FreeLookState.h"
#include "app/frame/FrameComposition.h"
#include "app/input/Input.h"
#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/SceneSetup.h"
#include "core/CutilTimer.h"
#include "core/Shader.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "support/ConsoleCapture.h"
#include "support/DemoHarness.h"
#include "support/GlTestContext.h"

namespace lumivane {


namespace {

// What the single scene set-up leaves for the tests: its captured console text, and the GL error
// flag as it stood right afterwards. DemoScene fills it once and hands it out as const.
struct BuiltScene {
  test::ConsoleOutput console;
  GLenum errorAfterSetup = GL_NO_ERROR;
};

// The scene as the demo builds it, once per process.
const BuiltScene& DemoScene() {
  // The initialiser of a function-level static runs on the first call only, so later calls return
  // the same record and the set-up is not repeated. The record is never deleted.
  static BuiltScene* built = [] {
    auto* result = new BuiltScene();
    test::RequireGlContext();
    result->console = test::BuildDemoScene();
    // Read at once, before a test makes GL calls of its own, because an error raised later would
    // otherwise be put down to the set-up. The call also clears the flag it returns.
    result->errorAfterSetup = glGetError();
    return result;
  }();
  return *built;
}

// Brings every test to the same start: no particle system, no post effect, fluid stopped. The
// free-look position, the light and the frame delta are not reset here, so a test that uses them
// measures from where they stand, sets them itself or puts them back.
class DemoSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test body, so no test makes GL
    // calls without a context.
    ASSERT_NE(test::RequireGlContext(), nullptr);
    DemoScene();
    test::CaptureConsole([] {
      DestroyParticleSystem();
      ClearPostEffect();
    });
    // Assigned rather than toggled, since the result of a toggle would depend on what the previous
    // test left.
    PostEffects().fluidRunning = false;
  }
  // The particle system shares GL buffers: it goes while the context lives.
  void TearDown() override { test::CaptureConsole(DestroyParticleSystem); }
};

// The line of dashes stands in the list twice, before and after the shadow blur steps, so the
// check is about sequence and not only about presence.
TEST_F(DemoSceneTest, SetUpWritesEachGroupInItsOrder) {
  const std::vector<std::string> markers = {
      "__________",
      "Load Scene",
      "Create: ../shader/lightmap",
      "Create: ../shader/pass_texture",
      "Create: ../shader/shadow",
      "----------------",
      "bluring - test -1 ",
      "Create: ../shader/shadow_blur",
      "bluring - test 0 ",
      "bluring - test 1 ",
      "bluring - test 2",
      "bluring - test 3 ",
      "bluring - test 4 ",
      "----------------",
      "Create: ../shader/skeleton_motion",
      "Create: ../shader/shadow_skeleton",
      "SH SKELETON CREATED",
      "Load Sleeping Room",
      "___________________Parallax___________________",
      "Create: ../shader/parallax",
      "_________________ Light ____________________",
      "Create: ../shader/debug_transpacy",
      "Create: ../shader/motionblur",
      "NUMBER OF TEXTURES IN FBO: 1",
      "Create: ../shader/debug_shading",
      "Create: ../shader/environment",
      "VIDEO:",
      "______________ PARTICLE CUDA________________",
      "____________ INIT TRANSFER TEXTURE ________________ ",
      "___________________ DEPTH OF FIELD ___________________ ",
      "Create: ../shader/depthoffield_blur",
      "Shader Compiled",
      ":)",
      "Create: ../shader/depthoffield",
      "create VG",
      "Create: ../shader/bloom_combine",
      "Create: ../shader/env_normal",
      "Start ENVIRONMENT MAPPING",
      "__________________ TRANSPARCY SORTING __________________ ",
      "NEXT OBJECT",
      "_________________________________________________",
      "____________________FULID CUDA____________________",
      "Create: ../shader/color",
      "Create: ../shader/raycasting",
      "Scene loaded",
  };
  EXPECT_TRUE(test::HasLinesInOrder(DemoScene().console.out, markers)) << DemoScene().console.out;
}

TEST_F(DemoSceneTest, SetUpLeavesNoGlError) {
  // Both checks are needed: an error that the set-up has already read and reported is cleared from
  // the GL flag and shows only in the text, while one that nobody read shows only in the flag.
  EXPECT_EQ(DemoScene().console.err.find("GL - "), std::string::npos) << DemoScene().console.err;
  EXPECT_EQ(DemoScene().errorAfterSetup, static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DemoSceneTest, EveryPassHasARootACameraAndTheLight) {
  SceneObjects& scene = Scene();
  const RenderPass* passes[] = {
      &scene.mainPass1,         &scene.mainPass2,         &scene.transparentPass2,  &scene.figurePass1,
      &scene.shadowPass,        &scene.shadowBlurPass0,   &scene.shadowBlurPass1,   &scene.motionBlurPass,
      &scene.dofBlurPass,       &scene.dofCombinePass,    &scene.bloomCombinePass,
      &scene.envCubePass1,      &scene.envCubePass2,      &scene.envConvertPass,    &scene.fluidBackPass,
      &scene.fluidFrontPass,    &scene.fluidRayPass,      &scene.smokeCompositePass};
  for (const RenderPass* pass : passes) {
    EXPECT_NE(pass->root, nullptr);
    EXPECT_NE(pass->camera, nullptr);
    // Compared by address: a pass holding a light of its own with equal values would fail, and
    // would not follow when the light keys move the scene's light.
    EXPECT_EQ(pass->light, &scene.light);
  }
  EXPECT_EQ(scene.shadowPass.passIndex, 1);
  EXPECT_EQ(scene.shadowBlurPass1.passIndex, 1);
  EXPECT_EQ(scene.fluidFrontPass.passIndex, 1);
}

// Every geometry of scene 2 in its reflection: the light-mapped ones with the program that leaves
// out shadow, highlight and velocity, those that write velocity with their variant without it,
// the others with their own program.
void ExpectReflectionPrograms(const SceneNode* node, std::set<const Shader*>& seen) {
  // The descent ends at a node without geometry, and its children are not visited either.
  if (!node || !node->geometry) return;
  SceneObjects& scene = Scene();
  const Geometry& geometry = *node->geometry;
  // Index 0 is the program of the main passes, which the effect switches exchange. It may
  // therefore be the full program or its variant without velocity, and the comparisons below
  // accept both.
  const Shader* own = geometry.shaderFor(0);
  const Shader* reflected = geometry.shaderFor(kReflectionPassIndex);
  EXPECT_NE(reflected, nullptr);
  const Shader* expected = own;
  if (own == scene.lightmap.shader || own == scene.lightmapWithoutVelocity.shader)
    expected = scene.lightmapReflected.shader;
  const std::pair<const Program*, const Program*> withoutVelocity[] = {
      {&scene.skeletonMotion, &scene.skeletonMotionWithoutVelocity},
      {&scene.parallax, &scene.parallaxWithoutVelocity},
      {&scene.environment, &scene.environmentWithoutVelocity}};
  // With the effect cleared, own is already skeletonMotionWithoutVelocity and stays expected; with
  // motion blur on, own is skeletonMotion and expected becomes the variant. A program found in no
  // pair keeps the value chosen above.
  for (const auto& [full, without] : withoutVelocity)
    if (own == full->shader || own == without->shader) expected = without->shader;
  EXPECT_EQ(reflected, expected);
  // Collected so that the caller can tell which programs the walk really met.
  seen.insert(reflected);
  for (const SceneNode* child : node->children) ExpectReflectionPrograms(child, seen);
}

TEST_F(DemoSceneTest, TheSphereReflectsSceneTwoWithTheReflectionPrograms) {
  SceneObjects& scene = Scene();
  EXPECT_EQ(scene.envCubePass2.passIndex, kReflectionPassIndex);
  EXPECT_EQ(scene.envCubePass2.root, scene.rootScene2);
  std::set<const Shader*> seen;
  ExpectReflectionPrograms(scene.rootScene2, seen);
  // These two positive counts show that the walk reached light-mapped and skeleton surfaces.
  // Without them an empty set would satisfy all the zero counts that follow.
  EXPECT_EQ(seen.count(scene.lightmapReflected.shader), 1u);
  EXPECT_EQ(seen.count(scene.skeletonMotionWithoutVelocity.shader), 1u);
  EXPECT_EQ(seen.count(scene.lightmap.shader), 0u);
  EXPECT_EQ(seen.count(scene.skeletonMotion.shader), 0u);
  EXPECT_EQ(seen.count(scene.parallax.shader), 0u);
  EXPECT_EQ(seen.count(scene.environment.shader), 0u);
}

// How many of the tree's geometries the main passes draw with each program.
void CountMainPrograms(const SceneNode* node, std::map<const Shader*, int>& counts) {
  // As in ExpectReflectionPrograms, a node without geometry ends the descent, so nothing below it
  // is counted.
  if (!node || !node->geometry) return;
  ++counts[node->geometry->shaderFor(0)];
  for (const SceneNode* child : node->children) CountMainPrograms(child, counts);
}

// What the three main passes (and the glass figure that goes with them) draw into.
std::vector<FBOPtr> MainTargets() {
  SceneObjects& scene = Scene();
  return {scene.mainPass2.firstTarget(), scene.mainPass1.firstTarget(), scene.transparentPass2.firstTarget(),
          scene.figurePass1.firstTarget()};
}

TEST_F(DemoSceneTest, EachSwitchSetsItsModeAndTheMainTargets) {
  SceneObjects& scene = Scene();
  struct Case {
    const char* name;
    void (*action)();
    int mode;
    FBOPtr target;
  };
  // Each row expects another target than the row before it (fboScene, fboMotionBlur, null,
  // fboScene), so a switch that left the targets alone would fail. The fixture has destroyed any
  // particle system, so StartStopParticle creates one here, and TearDown removes it.
  const Case cases[] = {
      {"depth of field", DrawDOF, kDepthOfFieldEffect, scene.fboScene},
      {"motion blur", DrawMotionBlur, kMotionBlurEffect, scene.fboMotionBlur},
      {"none", ClearPostEffect, kNoPostEffect, nullptr},
      {"particles", StartStopParticle, kParticleEffect, scene.fboScene},
  };
  for (const Case& c : cases) {
    test::CaptureConsole(c.action);
    EXPECT_EQ(PostEffects().postEffectMode, c.mode) << c.name;
    for (const FBOPtr& target : MainTargets()) EXPECT_EQ(target, c.target) << c.name;
  }
}

// Only a target with a velocity image gets the surfaces that write one; the others draw the same
// colour with the variants that leave it out.
TEST_F(DemoSceneTest, OnlyMotionBlurDrawsTheSurfacesWithTheirVelocity) {
  SceneObjects& scene = Scene();
  // This array and the next run in parallel: entry k of one is the counterpart of entry k of the
  // other, and the loop over k below relies on it.
  const Program* velocityPrograms[] = {&scene.lightmap, &scene.skeletonMotion, &scene.parallax, &scene.environment};
  const Program* variants[] = {&scene.lightmapWithoutVelocity, &scene.skeletonMotionWithoutVelocity,
                               &scene.parallaxWithoutVelocity, &scene.environmentWithoutVelocity};
  for (const Program* program : variants) {
    // The link has to be asserted first: for an unlinked program glGetFragDataLocation also
    // returns -1, and the next check would pass for the wrong reason.
    ASSERT_TRUE(program->shader->linked());
    EXPECT_EQ(glGetFragDataLocation(program->shader->program(), "out_motionblur"), -1);
  }
  struct Case {
    const char* name;
    void (*action)();
    bool velocity;
  };
  // Motion blur comes twice with the cleared state between, so the programs must be exchanged in
  // both directions and not just the first time.
  const Case cases[] = {{"motion blur", DrawMotionBlur, true},
                        {"none", ClearPostEffect, false},
                        {"motion blur again", DrawMotionBlur, true},
                        {"depth of field", DrawDOF, false}};
  for (const Case& c : cases) {
    test::CaptureConsole(c.action);
    // A new map for each case, or the programs counted under the previous switch would still show.
    std::map<const Shader*, int> counts;
    CountMainPrograms(scene.rootScene1, counts);
    CountMainPrograms(scene.rootScene2, counts);
    // The motion-blur target's velocity image is undefined wherever an opaque surface's program
    // leaves it unwritten (the blended passes mask it). The box at the trees' roots stands out of
    // sight: its program never draws a fragment.
    for (const auto& [shader, count] : counts) {
      // Without velocity there is no second image to fill, so the output is asked for only in the
      // motion blur cases. There it is asked of every program met in the two trees, not just of
      // the four listed above.
      if (!c.velocity || shader == scene.defaultProgram.shader) continue;
      EXPECT_EQ(glGetFragDataLocation(shader->program(), "out_motionblur"), 1) << shader->name();
    }
    for (int k = 0; k < 4; ++k) {
      // For the cleared effect and k = 0, drawn is lightmapWithoutVelocity and left is lightmap:
      // the first must occur in the trees and the second must not.
      const Program* drawn = c.velocity ? velocityPrograms[k] : variants[k];
      const Program* left = c.velocity ? variants[k] : velocityPrograms[k];
      EXPECT_GT(counts[drawn->shader], 0) << c.name;
      // Indexing the map adds a zero entry for a program that was never met, so an absent program
      // compares equal to 0.
      EXPECT_EQ(counts[left->shader], 0) << c.name;
    }
  }
}

TEST_F(DemoSceneTest, ParticleToggleCreatesThenDestroysAndKeepsTheChain) {
  SceneObjects& scene = Scene();
  const auto first = test::CaptureConsole(StartStopParticle);
  EXPECT_EQ(test::Lines(first.out).front(), " StartStopParticle()");
  // Fatal, because without an existing system the next call would create one instead of destroying
  // it.
  ASSERT_TRUE(ParticleEffectExists());
  EXPECT_EQ(PostEffects().postEffectMode, kParticleEffect);

  test::CaptureConsole(StartStopParticle);
  EXPECT_FALSE(ParticleEffectExists());
  // The second toggle removes the system only; the mode and the main targets stay those of the
  // particle effect. ParticleChainRunsWithoutAParticleSystem draws a frame in this state.
  EXPECT_EQ(PostEffects().postEffectMode, kParticleEffect);
  for (const FBOPtr& target : MainTargets()) EXPECT_EQ(target, scene.fboScene);
}

// What the main loop does with the raised flags.
void ActOnFlags() {
  // The first call turns raised flags into requests and the second carries them out, so both are
  // needed, in this order.
  AskForFlaggedEffects();
  ApplyAskedEffectActions();
}

TEST_F(DemoSceneTest, FlagsAt124StopTheParticlesThenClearTheEffect) {
  // With a system already there, the particle flag raised below stops the particles rather than
  // starting them.
  test::CaptureConsole(StartStopParticle);
  ClearDemoFlags();
  // Raised in the reverse of the order expected at the end. If the effect were cleared first, the
  // particle toggle after it would leave the particle mode and its target set, and the last checks
  // would fail.
  RaiseDemoFlag(6);  // no effect, raised first
  RaiseDemoFlag(2);  // second particle flag
  const auto output = test::CaptureConsole(ActOnFlags);
  // Flags outlive the test, so they are lowered before the checks and cannot act in a later one.
  ClearDemoFlags();
  EXPECT_EQ(test::Lines(output.out).front(), " StartStopParticle()");
  EXPECT_EQ(test::Lines(output.out).back(), "~ParticleSystemCuda(void) 4");
  EXPECT_FALSE(ParticleEffectExists());
  EXPECT_EQ(PostEffects().postEffectMode, kNoPostEffect);
  for (const FBOPtr& target : MainTargets()) EXPECT_EQ(target, nullptr);
}

TEST_F(DemoSceneTest, FluidFlagTogglesWithoutAReset) {
  ClearDemoFlags();
  RaiseDemoFlag(5);
  ActOnFlags();
  EXPECT_TRUE(PostEffects().fluidRunning);
  // Flag 5 is still raised, as acting on a flag does not lower it. The same flag therefore toggles
  // twice: off to on, then on to off.
  ActOnFlags();
  ClearDemoFlags();
  EXPECT_FALSE(PostEffects().fluidRunning);
}

TEST_F(DemoSceneTest, ParticleChainRunsWithoutAParticleSystem) {
  test::CaptureConsole([] {
    StartStopParticle();
    StartStopParticle();
  });
  // Creating and destroying the system must have left the particle mode on, or the frame below
  // would not test the chain without particles.
  ASSERT_EQ(PostEffects().postEffectMode, kParticleEffect);
  const auto frame = test::CaptureConsole(RenderFrame);
  EXPECT_EQ(frame.err.find("GL - "), std::string::npos) << frame.err;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every pass sets its own state and the default back: a frame leaves no state to the next.
TEST_F(DemoSceneTest, FrameLeavesBlendingOffAndDepthWritesOn) {
  for (int mode : {kNoPostEffect, kMotionBlurEffect, kDepthOfFieldEffect}) {
    // The mode is written directly, so the main targets and programs stay as ClearPostEffect left
    // them in SetUp. Only the choice of effect differs between the frames.
    PostEffects().postEffectMode = mode;
    // The fluid runs in the first of the three frames only, so the state is checked after frames
    // with and without it.
    PostEffects().fluidRunning = mode == kNoPostEffect;
    test::CaptureConsole(RenderFrame);
    // Starts at the opposite of the expected value, so a query that wrote nothing could not pass.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << mode;
    EXPECT_TRUE(depthWrites) << mode;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << mode;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << mode;
  }
  PostEffects().postEffectMode = kNoPostEffect;
}

// Keys held for the handlers, as the window would report them.
class HeldKeys : public KeyboardState {
 public:
  // Registers the object as the keyboard the handlers ask, from construction to destruction. There
  // is one such slot, so two of these must not be alive at once: the first to go would clear it
  // for the other.
  explicit HeldKeys(std::set<int> keys) : keys_(std::move(keys)) { SetKeyboardState(this); }
  // The handlers hold a plain pointer to this object, which lives on a test's stack, so it is
  // taken back before the object is gone.
  ~HeldKeys() override { SetKeyboardState(nullptr); }
  bool IsHeld(int key) const override { return keys_.count(key) > 0; }
  void Hold(int key) { keys_.insert(key); }
  void Release(int key) { keys_.erase(key); }

 private:
  std::set<int> keys_;
};

// Counts whole lines equal to the given one, not lines that merely contain it.
int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  for (const std::string& each : test::Lines(text)) count += each == line;
  return count;
}

// Every key event looks at the held digits again. With 2 held, its own press, the press of X and
// the release of X each ask for motion blur, which makes three runs.
TEST_F(DemoSceneTest, HeldDigitRunsAgainOnEveryOtherKeyEvent) {
  HeldKeys keys({GLFW_KEY_2});
  const auto output = test::CaptureConsole([&] {
    OnKey(nullptr, GLFW_KEY_2, 0, GLFW_PRESS, 0);
    OnKey(nullptr, GLFW_KEY_X, 0, GLFW_PRESS, 0);
    OnKey(nullptr, GLFW_KEY_X, 0, GLFW_RELEASE, 0);
    // Let go before its release event is sent, as the window would report it. Were it still held,
    // that event would ask a fourth time.
    keys.Release(GLFW_KEY_2);
    OnKey(nullptr, GLFW_KEY_2, 0, GLFW_RELEASE, 0);
    ApplyAskedEffectActions();
  });
  EXPECT_EQ(CountLines(output.out, "DRAW DrawMotionBlur"), 3);
}

TEST_F(DemoSceneTest, DigitsThreeAndFourTogetherLeaveNoEffect) {
  HeldKeys keys({GLFW_KEY_3, GLFW_KEY_4});
  const auto output = test::CaptureConsole([] {
    // Z has no part in the result; its event only makes the handler look at the held digits. Digit
    // 3 acts before 4, so depth of field is drawn once and then cleared.
    OnKey(nullptr, GLFW_KEY_Z, 0, GLFW_PRESS, 0);
    ApplyAskedEffectActions();
  });
  EXPECT_EQ(CountLines(output.out, "DRAW DOF"), 1);
  EXPECT_EQ(PostEffects().postEffectMode, kNoPostEffect);
}

TEST_F(DemoSceneTest, FiveStartsTheFluidAndResetsItWhenStopping) {
  HeldKeys keys({GLFW_KEY_5});
  OnKey(nullptr, GLFW_KEY_5, 0, GLFW_PRESS, 0);
  ApplyAskedEffectActions();
  EXPECT_TRUE(PostEffects().fluidRunning);
  test::CaptureConsole([] {
    // A second press without a release between: each press event toggles once, so this one stops
    // the fluid.
    OnKey(nullptr, GLFW_KEY_5, 0, GLFW_PRESS, 0);
    ApplyAskedEffectActions();
  });
  EXPECT_FALSE(PostEffects().fluidRunning);
}

TEST_F(DemoSceneTest, HoldingWForOneSecondMovesTenUnitsAtAnyFrameRate) {
  for (int framesPerSecond : {10, 30, 60, 144}) {
    FreeLookState& freeLook = FreeLook();
    // Taken anew in each round, because the eye is not put back after the one before.
    const Vec3 start = freeLook.eye;
    const Vec3 along = normalize(freeLook.direction);
    Scene().renderer->deltaTime = 1.0f / static_cast<float>(framesPerSecond);
    HeldKeys keys({GLFW_KEY_W});
    // One second of frames: at 10 frames per second each call moves 1 unit, at 60 a sixth of a
    // unit, and both add up to 10.
    for (int frame = 0; frame < framesPerSecond; ++frame) HandleMovementKeys();
    const Vec3 moved = freeLook.eye - start;
    EXPECT_NEAR(dot(moved, along), 10.0f, 1e-3f) << framesPerSecond;
    // The part along the view direction and the whole length must both be 10, which leaves no room
    // for a sideways drift.
    EXPECT_NEAR(length(moved), 10.0f, 1e-3f) << framesPerSecond;
    EXPECT_EQ(Scene().sceneCamera2.GetPosition(), freeLook.eye);
  }
}

TEST_F(DemoSceneTest, WAndSTogetherCancel) {
  const Vec3 start = FreeLook().eye;
  Scene().renderer->deltaTime = 0.05f;
  HeldKeys keys({GLFW_KEY_W, GLFW_KEY_S});
  HandleMovementKeys();
  EXPECT_NEAR(length(FreeLook().eye - start), 0.0f, 1e-4f);
}

TEST_F(DemoSceneTest, SidewaysMoveAlongTheTurnAxisIsSkipped) {
  FreeLookState& freeLook = FreeLook();
  const FreeLookState saved = freeLook;
  // Looking along the turn axis makes the cross product that gives the sideways direction zero.
  // Normalising it would divide by zero and put NaN into the eye and the view matrix. The factor 2
  // shows that the direction need not have unit length.
  freeLook.direction = freeLook.turnAxis * 2.0f;
  Scene().renderer->deltaTime = 0.1f;
  HeldKeys keys({GLFW_KEY_A, GLFW_KEY_D});
  HandleMovementKeys();
  EXPECT_EQ(freeLook.eye, saved.eye);
  EXPECT_TRUE(std::isfinite(Scene().sceneCamera2.view[0].x));
  freeLook = saved;
}

TEST_F(DemoSceneTest, LightKeysMoveTheLightAndPrintWhereItIs) {
  SceneObjects& scene = Scene();
  const Vec3 start = scene.lightCamera.GetPosition();
  const Vec3 center = scene.lightCamera.GetCenterPositon();
  const float startDistance = length(center - start);
  {
    HeldKeys keys({GLFW_KEY_EQUAL});
    const auto output = test::CaptureConsole(HandleMovementKeys);
    // The equals key brings the light 0.1 nearer to its centre.
    EXPECT_NEAR(length(center - scene.light.position), startDistance - 0.1f, 1e-4f);
    EXPECT_TRUE(test::HasLinesInOrder(output.out, {"light->GetPosition() << ", "light->GetPosition() << ",
                                                   "light->GetCenterPositon() << ", "light->GetUpVector() << "}));
    EXPECT_EQ(test::Lines(output.out).size(), 4u);
  }
  {
    // The light starts this call at startDistance - 0.1 and ends at startDistance. With both keys
    // held the minus key thus decides and moves it out by 0.1; the two do not cancel as W and S
    // do.
    HeldKeys keys({GLFW_KEY_EQUAL, GLFW_KEY_MINUS});
    test::CaptureConsole(HandleMovementKeys);
    EXPECT_NEAR(length(center - scene.light.position), startDistance, 1e-4f);
  }
  EXPECT_EQ(scene.lightCamera.GetPosition(), scene.light.position);
}

TEST_F(DemoSceneTest, LightStopsBeforeItsCentre) {
  SceneObjects& scene = Scene();
  const Vec3 eye = scene.lightCamera.GetPosition();
  const Vec3 center = scene.lightCamera.GetCenterPositon();
  const Vec3 up = scene.lightCamera.GetUpVector();
  // Places the light 0.1 from its centre, exactly one step of the equals key. A full step would
  // land on the centre, where the look-at has no direction and the view matrix would not be
  // finite.
  scene.lightCamera.setLookAt(center + normalize(eye - center) * 0.1f, center, up);
  HeldKeys keys({GLFW_KEY_EQUAL});
  test::CaptureConsole(HandleMovementKeys);
  EXPECT_TRUE(std::isfinite(scene.lightCamera.view[0].x));
  EXPECT_GT(length(scene.lightCamera.GetPosition() - center), 0.0f);
  // The key handler writes both the light camera and the light's position, so both are put back.
  scene.lightCamera.setLookAt(eye, center, up);
  scene.light.position = eye;
}

TEST_F(DemoSceneTest, MouseLookTurnsOnlyWhileHeldAndNeverJumps) {
  FreeLookState& freeLook = FreeLook();
  Scene().renderer->deltaTime = 0.01f;
  // Sets the remembered cursor position with the button up, so the offsets below do not depend on
  // earlier mouse calls.
  HandleMouseLook(100, 100, 0);
  const Vec3 before = freeLook.direction;
  HandleMouseLook(300, 250, 0);  // released: remembered, not turned
  EXPECT_EQ(freeLook.direction, before);
  HandleMouseLook(300, 250, 1);  // pressed where it was: no jump
  EXPECT_EQ(freeLook.direction, before);
  HandleMouseLook(310, 250, 1);  // right: towards D x K
  const Vec3 right = cross(before, freeLook.turnAxis);
  // The cursor moved 10 in x and 0 in y, so a positive part along this vector means the view
  // turned right and not left.
  EXPECT_GT(dot(freeLook.direction - before, right), 0.0f);
  EXPECT_EQ(Scene().sceneCamera1.GetCenterPositon(), freeLook.eye + freeLook.direction);
  EXPECT_EQ(Scene().sceneCamera2.GetCenterPositon(), freeLook.eye + freeLook.direction);
  freeLook.direction = before;
}

}  // namespace
}  // namespace lumivane
