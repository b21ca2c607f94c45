#pragma once

#include <GL/glew.h>

#include <set>
#include <vector>

#include "core/Math.h"
#include "scene/KeptTargets.h"
#include "scene/Renderer.h"

struct GLFWwindow;

namespace lumivane {

class Camera;
class FBO;
class PassObserver;
struct Light;
class Geometry;
class VertexGeometry;
struct RenderPass;
struct SceneNode;

// The OpenGL renderer. For each pass it binds the target, clears it, walks the node tree and
// draws every geometry with its program for the pass index, filling the resolved uniforms from
// the semantic codes, binding the textures by unit and the vertex buffers by attribute code.
// Layered targets (cube maps, 3D textures) draw the whole tree once per layer.
//
// A geometry whose program is placed by the camera (Geometry::setPlacedByCamera) and whose box
// lies wholly outside the pass's view, or the cube face's, is not drawn; nothing is drawn by a
// walked pass (walkPass). Such a pass still does the rest: model matrices, old models, the
// target's flip.
//
// Within a pass it only changes GL state that differs from what the previous draw left (program,
// textures per unit, vertex-array bindings); at the end of the pass it unbinds all of it, so
// outside a pass the state is that of a draw-by-draw renderer.
//
// A pass with a drawn area clears and draws only there (a scissor over the clears and draws);
// it is remembered as one that clears what it draws, the area being one of its inputs.
//
// A pass into a target that still holds what the pass would draw from its inputs (KeptTargets),
// and a pass drawn while rasterizing is discarded, only walk their tree for what a drawing
// leaves besides pixels: each geometry's current and old model matrices.
class RendererOpenGL : public Renderer {
 public:
  void clearColour() override;
  void clearDepth() override;
  void clearStencil() override;
  void clearAccumulation() override;
  void setClearColour(float r, float g, float b, float a) override;
  void present() override;
  int checkErrors() override;
  void cullFront() override;
  void cullBack() override;
  void enableCulling() override;
  void disableCulling() override;
  void loadTransferTexture(const TransferTexturePtr& texture) override;
  void loadTexture(const TexturePtr& texture) override;
  int drawCurrentGeometry() override;
  void bindTexture(const TexturePtr& texture, int unit) override;
  void unbindTexture(const TexturePtr& texture, int unit) override;

  void renderPass(RenderPass* pass);
  // The pass's tree walked as a drawing walks it, without drawing: the model matrices, old models
  // and the target's flip are left as a drawing leaves them.
  void walkPass(RenderPass& pass);
  // The window present() swaps; none by default.
  void setWindow(GLFWwindow* window) { window_ = window; }
  // Told about every pass from now on; none by default.
  void setPassObserver(PassObserver* observer) { passObserver_ = observer; }
  // False when LUMIVANE_DRAW_EVERY_PASS asks for every pass to be drawn in full.
  bool skipsPasses() const { return keptTargets_.enabled(); }

  Geometry* currentGeometry = nullptr;
  Mat4 model;
  Mat4 oldModel;
  int windowWidth = 800, windowHeight = 800;
  float time = 0;       // scene time in seconds, set by the frame clock
  float deltaTime = 0;  // duration of the last frame in seconds
  RenderPass* currentPass = nullptr;
  float objectStartTime = 0;
  float objectTime = 0;

 private:
  struct UnitBinding {
    int unit;
    GLenum target;
    GLuint name;
  };

  void setViewport(const RenderPass& pass);
  void keepTarget(RenderPass& pass, FBO* target);
  void bindTarget(const FBO& target, bool clears);
  void finishTarget(FBO& target);
  void drawLayers(const RenderPass& pass, FBO& target);
  void drawNode(SceneNode* node);
  void drawGeometry();
  bool outsideView(const Geometry& geometry) const;
  bool useProgramFor(Geometry& geometry);
  void setUniforms(const Geometry& geometry);
  // Codes a pass without camera or light cannot supply stay unset.
  void setUniform(int location, int code, const Geometry& geometry);
  bool setGeometryUniform(int location, int code, const Geometry& geometry) const;
  bool setCameraUniform(int location, int code, const Camera& camera) const;
  void setLightUniform(int location, int code, const Light& light) const;
  void setLayerUniforms(const Geometry& geometry, int layer, int layerCount);
  void bindGeometryTextures(const Geometry& geometry);
  void bindVertexArray(VertexGeometry& geometry);
  void drawOnce(const VertexGeometry& geometry);
  void activateUnit(int unit);
  void resetPassState();
  void reportUndrawable(const Geometry& geometry, int passIndex);

  GLFWwindow* window_ = nullptr;
  PassObserver* passObserver_ = nullptr;
  FBO* passTarget_ = nullptr;  // the current pass's first target, held by the pass
  int currentLayer_ = -1;      // the layer of a layered target being drawn, -1 otherwise
  // State left by the previous draw of the current pass.
  GLuint boundProgram_ = 0;
  GLuint boundVertexArray_ = 0;
  int activeUnit_ = -1;
  std::vector<UnitBinding> boundUnits_, nextUnits_;
  std::set<const Geometry*> reportedUndrawable_;
  KeptTargets keptTargets_;
  bool drawing_ = true;  // false while a kept pass walks its tree without drawing
};

}  // namespace lumivane
