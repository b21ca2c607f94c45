#include "app/frame/ParticleEffect.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame/BackgroundTask.h"
#include "app/frame/FrameJobs.h"
#include "app/profiling/PassProfiler.h"
#include "app/setup/SceneObjects.h"
#include "core/ContentVersions.h"
#include "core/FBO.h"
#include "particles/BloomPyramid.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "particles/SparkSplat.h"
#include "scene/Camera.h"
#include "scene/Material.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

struct ParticleEffectState {
  std::unique_ptr<ParticleSystemCuda> system;
  std::unique_ptr<ParticleSprites> sprites;
  std::unique_ptr<SparkSplat> sparks;
  std::unique_ptr<BloomPyramid> glow;
  std::vector<std::uint32_t> sceneDepth;
  // The step's computing, and then the sparks' drawing and their glow, run here while the frame
  // draws the scene.
  BackgroundTask thread;
  bool stepBegun = false;
  bool sparksDrawing = false;
};

namespace {

constexpr int kParticleCount = ParticleSystemCuda::kParticleCount;
constexpr float kCloudRadius = 0.25f;
constexpr float kLifetime = 1;

// Goes with the scene objects, which the process never destroys at exit: the effect shares GL
// buffers, so only the teardown or a reset (while the context lives) may destroy it.
ParticleEffectState& Effect() {
  std::shared_ptr<ParticleEffectState>& state = Scene().particleEffect;
  if (!state) state = std::make_shared<ParticleEffectState>();
  return *state;
}

// An RGBA8 image, rows from the bottom, into the target's colour texture.
void WriteTexture(const FBO& target, int width, int height, const std::vector<std::uint8_t>& pixels) {
  glBindTexture(GL_TEXTURE_2D, target.firstName);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  MarkTextureWritten(target.firstName);
}

}  // namespace

bool ParticleEffectExists() { return Effect().system != nullptr; }

void CreateParticleEffect() {
  ParticleEffectState& effect = Effect();
  const Camera& camera = *Scene().particlePass.camera;
  effect.system = std::make_unique<ParticleSystemCuda>();
  effect.system->InitParticles(ParticleEmitterBase(), kCloudRadius, kLifetime);
  effect.sprites = std::make_unique<ParticleSprites>(kParticleCount);
  effect.sparks = std::make_unique<SparkSplat>(camera.width, camera.height, *Scene().transferTexture);
  effect.glow = std::make_unique<BloomPyramid>(camera.width);
  effect.sceneDepth.resize(static_cast<size_t>(camera.width) * camera.height);
}

void DestroyParticleEffect() {
  ParticleEffectState& effect = Effect();
  effect.thread.Wait();
  effect.sparksDrawing = false;
  effect.glow.reset();
  effect.sparks.reset();
  effect.sprites.reset();
  effect.system.reset();
}

void BeginParticleStep() {
  ParticleEffectState& effect = Effect();
  if (!effect.system) return;
  const RendererOpenGL& renderer = *Scene().renderer;
  effect.system->BeginStep(renderer.time, renderer.deltaTime, Scene().sceneCamera2);
  effect.stepBegun = true;
}

void StartParticleStep() {
  ParticleEffectState& effect = Effect();
  if (!effect.stepBegun) return;
  const Camera& camera = Scene().sceneCamera2;
  effect.sprites->Begin(camera.view, camera.projection);  // the particles move in world space
  ParticleSystemCuda* system = effect.system.get();
  ParticleSprites* sprites = effect.sprites.get();
  effect.thread.Start([system, sprites] {
    system->ComputeStep();
    sprites->Build(system->positions->devicePtr[system->positions->current],
                   system->velocities->devicePtr[system->velocities->current], system->drawIndices->devicePtr[0]);
  });
}

void FinishParticleStep() {
  ParticleEffectState& effect = Effect();
  if (!effect.stepBegun) return;
  effect.stepBegun = false;
  effect.thread.Wait();
  effect.system->EndStep();
}

void StartDrawingSparks() {
  SceneObjects& scene = Scene();
  const RenderPass& pass = scene.particlePass;
  FinishJobsBefore(pass);
  ParticleEffectState& effect = Effect();
  if (!effect.sparks) return;
  ProfiledStep step("sparks");
  const SparkSplat& sparks = *effect.sparks;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, pass.firstTarget()->framebuffer);
  glReadPixels(0, 0, sparks.Width(), sparks.Height(), GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, effect.sceneDepth.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::array<float, 4> clearColour;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
  const SparkLook look = SparkLookOf(DefaultMaterial(), *pass.light);
  effect.sparksDrawing = true;
  effect.thread.Start([&effect, look, clearColour] {
    const ParticleSprites& sprites = *effect.sprites;
    effect.sparks->Draw(sprites.clipCorners.data(), sprites.sparkValues.data(), sprites.spriteCount, look,
                        effect.sceneDepth.data(), clearColour);
    effect.glow->Build(effect.sparks->Pixels().data());
  });
}

void FinishDrawingSparks() {
  ParticleEffectState& effect = Effect();
  if (!effect.sparksDrawing) return;
  ProfiledStep step("sparks");
  effect.thread.Wait();
  effect.sparksDrawing = false;
  const SceneObjects& scene = Scene();
  const SparkSplat& sparks = *effect.sparks;
  WriteTexture(*scene.particlePass.firstTarget(), sparks.Width(), sparks.Height(), sparks.Pixels());
  const FBOPtr blurred[BloomPyramid::kLevels] = {scene.fboBloomBlurred800, scene.fboBloomBlurred400,
                                                 scene.fboBloomBlurred200, scene.fboBloomBlurred100};
  for (int level = 0; level < BloomPyramid::kLevels; ++level) {
    const int size = effect.glow->Size(level);
    WriteTexture(*blurred[level], size, size, effect.glow->Blurred(level));
  }
}

void AdvanceParticleEffect() {
  ParticleEffectState& effect = Effect();
  if (!effect.system) return;
  const RendererOpenGL& renderer = *Scene().renderer;
  effect.system->Advance(renderer.time, renderer.deltaTime, Scene().sceneCamera2);
}

KeptParticleEffect KeepParticleEffect() {
  ParticleEffectState& effect = Effect();
  if (!effect.system) return std::nullopt;
  return effect.system->Keep();
}

void RestoreParticleEffect(const KeptParticleEffect& kept) {
  if (!kept) {
    if (ParticleEffectExists()) DestroyParticleEffect();
    return;
  }
  if (!ParticleEffectExists()) CreateParticleEffect();
  Effect().system->Restore(*kept);
}

}  // namespace lumivane
