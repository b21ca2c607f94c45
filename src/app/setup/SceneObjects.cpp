#include "app/setup/SceneObjects.h"

#include "core/Shader.h"
#include "fluid/CudaFluid.h"
#include "particles/PolygonSorter.h"
#include "scene/ModelloaderFBX.h"
#include "scene/Geometry.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

// Never deleted by the process: the objects live until it ends.
SceneObjects*& Instance() {
  static SceneObjects* scene = new SceneObjects();
  return scene;
}

}  // namespace

SceneObjects::SceneObjects() = default;
SceneObjects::~SceneObjects() = default;

SceneObjects& Scene() { return *Instance(); }

void ResetScene() {
  delete Instance();
  Instance() = new SceneObjects();
}

}  // namespace lumivane
