#include "app/frame/FrameComposition.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/timeline/FrameClock.h"
#include "app/frame/FrameJobs.h"
#include "app/frame/ParticleEffect.h"
#include "app/profiling/PassProfiler.h"
#include "app/frame/PostEffects.h"
#include "app/frame/PreviousFrame.h"
#include "app/frame/SceneAnimation.h"
#include "app/frame/ShadowMapAreas.h"
#include "app/setup/SceneObjects.h"
#include "app/state/DemoState.h"
#include "app/frame/Smoke.h"
#include "core/ContentVersions.h"
#include "core/CutilTimer.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

unsigned int frameTimer = 0;  // started every frame, never read
bool frameRateTitle = true;
// The frame showing drawn again: nothing steps, and the frame is drawn from what it began with.
bool redrawing = false;

FrameClock& Clock() {
  static WindowSystemTimeSource windowTime;
  static FrameClock clock(windowTime);
  return clock;
}

void StartClock(RendererOpenGL& renderer) {
  // The unit and line are the ones this failure has always been reported with.
  CheckCutilResult(cutStartTimer(frameTimer), "main", 2565);
  const FrameStart start = Clock().BeginFrame();
  renderer.deltaTime = start.delta;
  renderer.time = start.totalTime;
  GLFWwindow* window = glfwGetCurrentContext();
  if (start.title && window && frameRateTitle) glfwSetWindowTitle(window, start.title->c_str());
}

ShadowMapAreas& ShadowAreas() {
  SceneObjects& scene = Scene();
  if (!scene.shadowAreas)
    scene.shadowAreas = std::make_shared<ShadowMapAreas>(
        scene.shadowPass, std::vector<ShadowMapAreas::Blur>{
                              {&scene.shadowBlurPass0, &scene.shadowBlurStep0, &scene.shadowBlurWidth},
                              {&scene.shadowBlurPass1, &scene.shadowBlurStep1, &scene.shadowBlurWidth}});
  return *scene.shadowAreas;
}

// Zeros, as a target never drawn into holds them on the drivers the pictures were made with.
void ClearToZero(const FBO& target) {
  GLfloat clearColour[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glClearColor(0, 0, 0, 0);
  for (GLuint framebuffer : {target.framebuffer, target.secondFramebuffer}) {
    if (!framebuffer) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (GLuint texture : {target.firstName, target.secondName})
    if (texture) MarkTextureWritten(texture);
}

// Scene 1 blurs the shadow pass's moments without ever drawing them, so they hold what a run
// from 0 finds there whenever it draws, also after scene 2 drew into them.
void ClearShadowMomentsOnceWritten() {
  SceneObjects& scene = Scene();
  const FBO& moments = *scene.fboShadowUnblurred;
  if (TextureVersion(moments.firstName) == scene.shadowMomentsCleared) return;
  ClearToZero(moments);
  scene.shadowMomentsCleared = TextureVersion(moments.firstName);
}

void DrawBlurredShadowMap() {
  SceneObjects& scene = Scene();
  ShadowAreas().chooseBlurAreas(*scene.renderer);
  DrawPass(scene.shadowBlurPass0);
  DrawPass(scene.shadowBlurPass1);
}

// Only what the casters cover, now or in the last frame, and as far around it as the blurs read.
void DrawShadowMap() {
  RendererOpenGL& renderer = *Scene().renderer;
  ShadowAreas().chooseShadowArea(renderer, renderer.skipsPasses());
  DrawPass(Scene().shadowPass);
  DrawBlurredShadowMap();
  ShadowAreas().drawn();
}

// As a drawing of the tree would: the current model matrix becomes the old one for the pass index.
void RenewOldModels(const SceneNode* node, int passIndex) {
  if (!node || !node->geometry) return;
  std::vector<Mat4>& oldModel = node->geometry->oldModel;
  if (static_cast<int>(oldModel.size()) <= passIndex) oldModel.resize(passIndex + 1);
  oldModel[passIndex] = node->geometry->currentModel;
  for (const SceneNode* child : node->children) RenewOldModels(child, passIndex);
}

// The sphere's cube map is renewed every fourth frame; its six faces are spread over those four
// frames (two, two, one, one) so that no frame pays for all of them. The first of the four also
// renews the main pass's old model matrices, as the faces drawn with the main pass's programs
// did: motion blur's velocities keep that rhythm.
void DrawEnvironmentFaces(RenderPass& pass, int frame) {
  static constexpr int kFirstFace[] = {0, 2, 4, 5};
  static constexpr int kFaceCount[] = {2, 2, 1, 1};
  pass.firstLayer = kFirstFace[frame % 4];
  pass.layerCount = kFaceCount[frame % 4];
  DrawPass(pass);
  if (frame % 4 == 0) RenewOldModels(pass.root, Scene().mainPass2.passIndex);
}

void DrawSceneOne(float sceneTime) {
  SceneObjects& scene = Scene();
  RendererOpenGL& renderer = *scene.renderer;
  FollowFileCamera(scene.sceneCamera1, scene.sceneCamera1Link, std::max(sceneTime, 0.0f));
  if (FrameCounter() == 0) {
    // The cube faces read the blurred shadow map before this frame blurs it: as a run from 0
    // finds it, whatever frames played before a return to 0 left.
    ClearToZero(*scene.fboShadow);
    DrawPass(scene.envCubePass1);
    DrawPass(scene.envConvertPass);
    renderer.checkErrors();
  }
  renderer.clearColour();
  renderer.clearDepth();
  // The drawing after the blur clears the target before anything reads it, so no pixel of this
  // one would ever be seen: it is walked, for what it leaves besides pixels.
  renderer.walkPass(scene.mainPass1);
  ShadowAreas().drawWhole();
  ClearShadowMomentsOnceWritten();
  DrawBlurredShadowMap();
  DrawPass(scene.mainPass1);
  SortGlassFigure();
  DrawPass(scene.figurePass1);
  StartDrawingSparks();
  FinishDrawingSparks();
}

void DrawSceneTwo() {
  SceneObjects& scene = Scene();
  RendererOpenGL& renderer = *scene.renderer;
  DrawEnvironmentFaces(scene.envCubePass2, FrameCounter());
  renderer.checkErrors();
  renderer.clearColour();
  renderer.clearDepth();
  DrawShadowMap();
  DrawPass(scene.mainPass2);
  // The sparks need only the scene's depth, which the see-through room leaves as it is: they are
  // drawn while the room is issued.
  StartDrawingSparks();
  DrawPass(scene.transparentPass2);
  FinishDrawingSparks();
}

void DrawPostEffect() {
  SceneObjects& scene = Scene();
  switch (PostEffects().postEffectMode) {
    case kMotionBlurEffect:
      DrawPass(scene.motionBlurPass);
      break;
    case kDepthOfFieldEffect:
      DrawPass(scene.dofBlurPass);
      DrawPass(scene.dofCombinePass);
      break;
    case kParticleEffect:
      // The glow's levels were made with the sparks.
      DrawPass(scene.bloomCombinePass);
      break;
    default:
      if (PostEffects().fluidRunning) DrawSmokeOntoFrame();
      break;
  }
}

// What motion blur compares the next frame against.
void SavePreviousFrame() {
  SceneObjects& scene = Scene();
  copyBonesToOld(scene.mainPass2.root);
  copyBonesToOld(scene.mainPass1.root);
  scene.sceneCamera2.saveOldProjection();
  scene.sceneCamera2.saveOldView();
  scene.sceneCamera1.saveOldProjection();
  scene.sceneCamera1.saveOldView();
}

}  // namespace

void SimulateFrame() {
  RendererOpenGL& renderer = *Scene().renderer;
  StartClock(renderer);
  if (ParticleEffectExists()) {
    ProfiledStep step("particles");
    AdvanceParticleEffect();
  }
  if (PostEffects().fluidRunning) {
    ProfiledStep step("smoke");
    StepSmokeSolver();
  }
  if (renderer.time >= kSceneTwoStart) SkipVideoPictures(static_cast<int>(renderer.deltaTime * 1000.0f));
  Clock().FinishFrame();
  ++TheDemoState().frameCounter;
}

namespace {

void DrawFrame() {
  SceneObjects& scene = Scene();
  const float sceneTime = scene.renderer->time;
  if (!redrawing)
    StartFrameJobs(sceneTime);
  else if (PostEffects().fluidRunning)
    DrawSmokeBackFaces();  // the solver's step is not taken again, its volume stays
  if (sceneTime < kSceneTwoStart)
    DrawSceneOne(sceneTime);
  else
    DrawSceneTwo();
  DrawPostEffect();
  FinishFrameJobs();
}

}  // namespace

void RenderFrame() {
  SceneObjects& scene = Scene();
  StartClock(*scene.renderer);
  scene.previousFrame = std::make_shared<PreviousFrame>(TakePreviousFrame());
  DrawFrame();
  Clock().FinishFrame();
  SavePreviousFrame();
  ++TheDemoState().frameCounter;
}

void RedrawFrame() {
  SceneObjects& scene = Scene();
  if (!scene.previousFrame) return;
  RestorePreviousFrame(*scene.previousFrame);
  redrawing = true;
  --TheDemoState().frameCounter;
  DrawFrame();
  ++TheDemoState().frameCounter;
  redrawing = false;
  SavePreviousFrame();
}

void CreateFrameTimer() {
  // The unit and line are the ones this failure has always been reported with.
  CheckCutilResult(cutCreateTimer(&frameTimer), "main", 3168);
}

int FrameCounter() { return TheDemoState().frameCounter; }

FrameClock& DemoFrameClock() { return Clock(); }

void SetFrameTimeSource(TimeSource& source) { Clock().SetTimeSource(source); }

void ShowFrameRateInTitle(bool shown) { frameRateTitle = shown; }

}  // namespace lumivane
