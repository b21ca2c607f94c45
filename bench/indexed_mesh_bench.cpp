// The see-through room drawn once with the demo's light-map program into an 800 x 800 target,
// its corners expanded to three vertices a triangle or sharing the vertices equal in every
// stream. The CPU time is the issuing thread's: llvmpipe's vertex shading, clipping and
// binning; the wall time adds the rasterizer threads' pixels.
//
// Run from build/, under Xvfb without a display:  ./bench/indexed_mesh_bench
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "app/setup/ProgramInterfaces.h"
#include "core/FBO.h"
#include "core/Shader.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/ModelloaderFBX.h"
#include "scene/PolyMesh.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/SceneNode.h"
#include "scene/VertexGeometry.h"
#include "support/GlTestContext.h"

namespace lumivane {
namespace {

VertexGeometryPtr ExpandedMesh(const PolyMesh& mesh) {
  PolyMesh triangulated = mesh;
  TriangulatePolyMesh(triangulated);
  TriangleStreams streams = ExpandTriangles(triangulated);
  return std::make_unique<VertexGeometry>(std::move(streams.positions), std::move(streams.normals),
                                          streams.texCoords, std::move(streams.binormals),
                                          std::move(streams.tangents), std::move(streams.indices));
}

struct RoomScene {
  RoomScene() {
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    loader = std::make_unique<ModelloaderFBX>("../Model/transparent_living_room.fbx", false);
    const PolyMesh& mesh = *loader->polyMeshes().front();
    welded = loader->getVertexGeometry(mesh);
    expanded = ExpandedMesh(mesh);
    program = std::make_unique<Shader>("../shader/lightmap");
    std::cout.rdbuf(saved);
    const ProgramInterface& interface = ProgramInterfaceOf("lightmap");
    for (VertexGeometry* geometry : {welded.get(), expanded.get()}) {
      geometry->placement = mesh.placement;
      geometry->sourceTransform = mesh.sourceTransform;
      geometry->setShader(program.get(), 0);
      geometry->resolveAttributes(0, interface.attributes);
      geometry->resolveUniforms(0, interface.uniforms);
    }
    target = std::make_shared<FBO>(800, 800, false, GL_RGBA8, GL_NEAREST, GL_NEAREST, 0, 1);
    camera.setViewport(800, 800);
    camera.setPerspective(60, 1, 0.1f, 200);
    camera.setLookAt({0, 5, 12}, {0, 3, 0}, {0, 1, 0});
    light.shadowCamera = &camera;
    pass.camera = &camera;
    pass.light = &light;
    pass.setTarget(target);
  }

  void draw(VertexGeometry& geometry) {
    SceneNode node(&geometry);
    pass.root = &node;
    renderer.renderPass(&pass);
    glFinish();
  }

  std::unique_ptr<ModelloaderFBX> loader;
  VertexGeometryPtr welded, expanded;
  std::unique_ptr<Shader> program;
  FBOPtr target;
  Camera camera;
  Light light;
  RenderPass pass;
  RendererOpenGL renderer;
};

RoomScene* room = nullptr;

void BM_Room(benchmark::State& state, bool weldedMesh) {
  VertexGeometry& geometry = weldedMesh ? *room->welded : *room->expanded;
  state.counters["vertices"] = geometry.vertexCount;
  for (auto _ : state) room->draw(geometry);
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!lumivane::test::RequireGlContext()) return 1;
  lumivane::RoomScene scene;
  lumivane::room = &scene;
  benchmark::RegisterBenchmark("room/expanded", lumivane::BM_Room, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("room/welded", lumivane::BM_Room, true)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
