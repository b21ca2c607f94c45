#include "app/frame/ParticleEffect.h"

#include <memory>
#include <vector>

#include "app/frame/BackgroundTask.h"
#include "app/setup/SceneObjects.h"
#include "app/setup/SetupRecipe.h"
#include "particles/ParticleSprites.h"
#include "particles/ParticleSystemCuda.h"
#include "scene/Camera.h"
#include "scene/RendererOpenGL.h"
#include "scene/VertexGeometry.h"

namespace lumivane {

struct ParticleEffectState {
  std::unique_ptr<VertexGeometry> geometry;
  std::unique_ptr<ParticleSystemCuda> system;
  std::unique_ptr<ParticleSprites> sprites;
  // The step's computing runs here while the frame draws the scene.
  BackgroundTask thread;
  bool stepBegun = false;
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

// The sprites' triangles; both streams are replaced by the sprites' buffers before the first draw.
std::unique_ptr<VertexGeometry> MakeParticleGeometry() {
  constexpr int kCorners = kParticleCount * ParticleSprites::kCornersPerSprite;
  return std::make_unique<VertexGeometry>(std::vector<Vec4>(kCorners), std::vector<Vec3>(), std::vector<Vec2>(),
                                          std::vector<Vec4>(), std::vector<Vec4>(),
                                          SpriteCornerIndices(kParticleCount));
}

}  // namespace

bool ParticleEffectExists() { return Effect().geometry != nullptr; }

void CreateParticleEffect() {
  SceneObjects& scene = Scene();
  ParticleEffectState& effect = Effect();
  effect.geometry = MakeParticleGeometry();
  effect.geometry->textures[0] = scene.transferTexture;
  effect.system = std::make_unique<ParticleSystemCuda>();
  effect.system->InitParticles(ParticleEmitterBase(), kCloudRadius, kLifetime);
  effect.sprites = std::make_unique<ParticleSprites>(kParticleCount);
  UseProgram(*effect.geometry, 0, scene.particle);
  scene.particleNode->geometry = effect.geometry.get();
}

void DestroyParticleEffect() {
  Scene().particleNode->geometry = nullptr;
  Effect().geometry.reset();
  Effect().sprites.reset();
  Effect().system.reset();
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
  // The model matrix the renderer will give the pass.
  const Mat4 model = effect.geometry->modelAt(Scene().renderer->time);
  effect.sprites->Begin(camera.view * model, camera.projection);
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
  effect.sprites->End(*effect.geometry);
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
