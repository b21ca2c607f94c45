/*
 * Builds the list of textures that the overlay can show, one entry per texture, from the
 * framebuffer objects of the scene. RenderTargets names each one with its pass, and TargetListing
 * turns it into an entry with the size, meaning and depth range that TargetView needs.
 * Framebuffers that do not exist are left out, so the list's length depends on the scene.
 */
#include "player/RenderTargetList.h"

#include "app/setup/SceneObjects.h"

namespace lumivane {

namespace {

constexpr float kLightFar = 250;
// Indexed by face number, in GL's order of cube map faces; the shader in TargetView counts the
// same way.
const char* const kFaceNames[] = {"+x", "-x", "+y", "-y", "+z", "-z"};

class TargetListing {
 public:
  explicit TargetListing(std::vector<RenderTargetTexture>& list) : list_(list) {}

  void Colour(const char* pass, const char* name, const FBOPtr& fbo) {
    if (fbo) Add(pass, name, fbo->readName(), *fbo, TexelMeaning::kColour);
  }
  // Needs a depth texture, not merely a framebuffer. The near plane stays at the entry's default
  // of 1; only the far plane varies.
  void Depth(const char* pass, const char* name, const FBOPtr& fbo, float farPlane = 200) {
    if (!fbo || fbo->depthTexture == 0) return;
    Add(pass, name, fbo->depthTexture, *fbo, TexelMeaning::kDepth).farPlane = farPlane;
  }
  // Velocity is taken from the first extra colour texture, beside the main one that Colour lists.
  void Velocity(const char* pass, const char* name, const FBOPtr& fbo) {
    if (fbo && !fbo->extraColourTextures.empty())
      Add(pass, name, fbo->extraColourTextures.front()->GetTexName(), *fbo, TexelMeaning::kVelocity);
  }
  // Six entries share one texture and differ in face: "scene face" gives "scene face +x" to "scene
  // face -z".
  void CubeFaces(const char* pass, const std::string& name, const FBOCubeMapPtr& cube) {
    if (!cube) return;
    for (int face = 0; face < 6; ++face) {
      RenderTargetTexture& texture = Add(pass, name + " " + kFaceNames[face], cube->readName(), *cube, TexelMeaning::kColour);
      texture.target = GL_TEXTURE_CUBE_MAP;
      texture.face = face;
    }
  }

 private:
  // The reference points into list_ and holds only until the next Add, which may move the entries;
  // callers finish with it at once.
  RenderTargetTexture& Add(const char* pass, const std::string& name, GLuint texture, const FBO& fbo, TexelMeaning meaning) {
    RenderTargetTexture entry;
    entry.pass = pass;
    entry.name = name;
    entry.texture = texture;
    entry.width = fbo.width;
    entry.height = fbo.height;
    entry.meaning = meaning;
    list_.push_back(entry);
    return list_.back();
  }

  std::vector<RenderTargetTexture>& list_;
};

}  // namespace

// Calls for one pass stay together, because the overlay starts a new heading at each change of
// pass. With everything present there are 28 entries, 12 of them cube faces.
std::vector<RenderTargetTexture> RenderTargets() {
  SceneObjects& scene = Scene();
  std::vector<RenderTargetTexture> list;
  TargetListing add(list);
  add.Colour("scene", "colour (alpha: eye distance)", scene.fboScene);
  add.Depth("scene", "depth", scene.fboScene);
  add.Colour("shadow", "moments", scene.fboShadowUnblurred);
  add.Colour("shadow", "moments blurred", scene.fboShadow);
  add.Depth("shadow", "light depth", scene.fboShadowUnblurred, kLightFar);
  add.CubeFaces("sphere's cube map", "scene face", scene.cubeScene);
  add.CubeFaces("sphere's cube map", "converted face", scene.cubeConverted);
  add.Colour("motion blur", "colour", scene.fboMotionBlur);
  add.Velocity("motion blur", "velocity", scene.fboMotionBlur);
  add.Colour("depth of field", "blurred", scene.fboDofBlur);
  add.Colour("bloom", "800", scene.fboBloom800);
  add.Colour("bloom", "800 blurred", scene.fboBloomBlurred800);
  add.Colour("bloom", "400 blurred", scene.fboBloomBlurred400);
  add.Colour("bloom", "200 blurred", scene.fboBloomBlurred200);
  add.Colour("bloom", "100 blurred", scene.fboBloomBlurred100);
  add.Colour("smoke", "ray starts (front faces)", scene.fboFrontCube);
  add.Colour("smoke", "ray ends (back faces)", scene.fboBackCube);
  add.Colour("smoke", "rays (alpha: where they end)", scene.fboSmokeRays);
  return list;
}

}  // namespace lumivane
