#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

namespace lumivane {

class Camera;
struct PassState;
class Geometry;
class RendererOpenGL;
struct Light;
struct RenderPass;
struct SceneNode;

// Everything a pass's drawing is made from, as bytes: the GL state it draws with, its target,
// camera and light, and for every geometry of its tree the program, the values its uniforms
// are computed from, its textures and vertex buffers with the versions of their contents.
// Equal records draw equal pictures; any difference means the pass must draw.
class PassInputs {
 public:
  PassInputs() = default;
  PassInputs(const RenderPass& pass, const RendererOpenGL& renderer);
  // The same record without the contents of the textures the pass samples and without its
  // drawn area: equal set-ups draw each texel the same way from the same texels of the same
  // textures.
  static PassInputs SetUpOf(const RenderPass& pass, const RendererOpenGL& renderer);

  bool operator==(const PassInputs& other) const { return bytes_ == other.bytes_; }
  bool operator!=(const PassInputs& other) const { return !(*this == other); }

 private:
  PassInputs(const RenderPass& pass, const RendererOpenGL& renderer, bool withContents);

  template <typename T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values have defined bytes");
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  void addDrawState(const PassState& state);
  void addCamera(const Camera& camera);
  void addLight(const Light& light);
  void addNode(const SceneNode* node, int passIndex, const RendererOpenGL& renderer);
  void addUniformSources(const Geometry& geometry, int passIndex, const RendererOpenGL& renderer);
  void addTextures(const Geometry& geometry);
  void addVertices(const Geometry& geometry, int passIndex);

  bool withContents_ = true;
  std::vector<unsigned char> bytes_;
};

}  // namespace lumivane
