#pragma once

#include <memory>
#include <vector>

#include "core/AVIVideo.h"
#include "core/ContentVersions.h"
#include "core/CustomUniform.h"
#include "core/DepthCopy.h"
#include "core/FBO.h"
#include "core/FBOCubeMap.h"
#include "core/Math.h"
#include "core/TransferTexture.h"
#include "fluid/DensityBounds.h"
#include "scene/Camera.h"
#include "scene/FbxCameraFollow.h"
#include "scene/Light.h"
#include "scene/RenderPass.h"
#include "scene/SceneNode.h"

namespace lumivane {

class CudaFluid;
class Geometry;
class ModelloaderFBX;
class PolygonSorter;
class RendererOpenGL;
class Shader;
class VertexGeometry;
struct ProgramInterface;
class ShadowMapAreas;
struct ParticleEffectState;
struct PreviousFrame;

using FBOCubeMapPtr = std::shared_ptr<FBOCubeMap>;

// The pass index of the sphere's cube faces: scene 2 as its reflection shows it.
constexpr int kReflectionPassIndex = 2;

// A built program with the interface its objects are resolved against.
struct Program {
  Shader* shader = nullptr;
  const ProgramInterface* interface = nullptr;
};

// Every object the scene set-up builds, by name. One process-wide instance: the set-up fills it,
// the frame, the input handlers and the tools reach into it. Everything lives until the process
// ends; the set-up owns what it creates through the owned* lists.
struct SceneObjects {
  SceneObjects();
  ~SceneObjects();
  SceneObjects(const SceneObjects&) = delete;
  SceneObjects& operator=(const SceneObjects&) = delete;

  std::unique_ptr<RendererOpenGL> renderer;

  // Render targets.
  FBOPtr fboScene, fboBloom800;
  // Each bloom level blurred, as the combine reads it; the compute runtime's threads make them.
  FBOPtr fboBloomBlurred800, fboBloomBlurred400, fboBloomBlurred200, fboBloomBlurred100;
  FBOPtr fboMotionBlur, fboShadow, fboDofBlur;
  FBOPtr fboShadowUnblurred;  // the shadow pass's moments, read by the first blur
  // The version the frame's clear left in fboShadowUnblurred: scene 1 blurs the moments without
  // drawing them, so they must hold that clear (what a run from 0 finds there) when it draws.
  ContentVersion shadowMomentsCleared = 0;
  FBOCubeMapPtr cubeScene, cubeConverted;
  FBOPtr fboFrontCube, fboBackCube;
  // The smoke's rays at half the frame's size: their light, and how far from the camera they end.
  FBOPtr fboSmokeRays;
  // The particle pass's target: fboBloom800's colour over fboScene's depth.
  FBOPtr fboParticles;

  // Cameras and the light.
  Camera sceneCamera1, sceneCamera2, lightCamera, shadowBlurCamera;
  Camera screenCamera;
  Camera cubeCameraSphere, cubeCameraFigure, cubeCameraConvert;
  Light light;
  // What the scene cameras follow: "camera1" of the sleep room and of the living room.
  FbxCameraLink sceneCamera1Link, sceneCamera2Link;

  // Programs (the default program is the entry point's; `defaultProgram` points to it).
  Program defaultProgram, lightmap, lightmapReflected, passTexture, shadow, shadowBlur, skeletonMotion, shadowSkeleton,
      parallax, transparency, motionBlur, debugShading, environment,
      depthOfFieldBlur, depthOfField, bloomCombine, envNormal, colour, rayCasting,
      smokeComposite;
  // The programs that write velocity without it, for targets without a velocity image.
  Program lightmapWithoutVelocity, skeletonMotionWithoutVelocity, parallaxWithoutVelocity,
      environmentWithoutVelocity;

  // Models and drawables.
  Geometry* box = nullptr;
  ModelloaderFBX* figureLoader = nullptr;  // its scene drives the skinning
  std::vector<VertexGeometry*> figureMeshes;
  Geometry* glass = nullptr;
  Geometry* videoScreen = nullptr;
  AVIVideoPtr video;
  Geometry* sphere = nullptr;
  VertexGeometry* glassFigure = nullptr;
  VertexGeometry* transparentRoom = nullptr;
  Geometry* conversionCube = nullptr;
  Geometry* fluidBox = nullptr;
  Geometry* rayCastingCube = nullptr;
  TexturePtr motionBlurVelocity, volumeTexture;
  // The frame's depth as the smoke's rays find it, copied just before they are cast.
  DepthCopyPtr smokeSceneDepth;
  TransferTexturePtr transferTexture;

  // Values the custom uniforms read at every draw.
  Vec2 shadowBlurStep0{1, 0}, shadowBlurStep1{0, 1};
  float shadowBlurWidth = 5;
  float dofSampleDistance = 0.003f, dofRange = 4, dofFocus = 4;
  // Where the smoke's rays can meet visible smoke, in volume coordinates: the whole volume until
  // a density is exported.
  VolumeBox smokeReach{Vec3(0, 0, 0), Vec3(1, 1, 1)};

  // Scene roots and special nodes.
  SceneNode *rootScene1 = nullptr, *rootScene2 = nullptr, *rootShadowCasters = nullptr, *rootTransparent = nullptr;

  // Transparency sorters and the smoke.
  std::unique_ptr<PolygonSorter> roomSorter, figureSorter;
  std::unique_ptr<CudaFluid> fluid;

  // What the frame makes of these objects and must not outlive them: where scene 2's shadow
  // map is drawn, and the particle effect while it exists (shared only for their types, which
  // only the frame knows).
  std::shared_ptr<ShadowMapAreas> shadowAreas;
  std::shared_ptr<ParticleEffectState> particleEffect;
  // What the frame showing began with, so that it can be drawn again.
  std::shared_ptr<PreviousFrame> previousFrame;

  // Render passes.
  RenderPass mainPass1, mainPass2, transparentPass2, figurePass1, shadowPass;
  RenderPass shadowBlurPass0, shadowBlurPass1, motionBlurPass, particlePass;
  RenderPass dofBlurPass, dofCombinePass;
  RenderPass bloomCombinePass;
  RenderPass envCubePass1, envCubePass2, envConvertPass;
  RenderPass fluidBackPass, fluidFrontPass, fluidRayPass, smokeCompositePass;

  // Ownership of what the named members point to.
  std::vector<std::unique_ptr<Shader>> ownedShaders;
  std::vector<std::unique_ptr<Geometry>> ownedGeometries;
  std::vector<std::unique_ptr<ModelloaderFBX>> ownedLoaders;
  std::vector<std::unique_ptr<SceneNode>> ownedNodes;
  std::vector<std::unique_ptr<CustomUniform>> ownedUniforms;
};

// The process-wide scene objects (empty until LoadScene fills them).
SceneObjects& Scene();

// Replaces the scene objects by empty ones, releasing the old ones; the GL context must be
// current. For tools and tests that build the scene more than once in one process.
void ResetScene();

}  // namespace lumivane
