#pragma once

#include <GL/glew.h>

#include "player/RenderTargetList.h"

namespace lumivane {

// One render target turned into a picture (colour, alpha alone, depth made linear, velocity as
// colours), drawn anew from the target's texels whenever asked, texel for texel.
class TargetView {
 public:
  TargetView();
  ~TargetView();
  TargetView(const TargetView&) = delete;
  TargetView& operator=(const TargetView&) = delete;

  // Draws the picture of `texture` (alpha alone when asked, for colour targets); leaves the
  // window's framebuffer bound.
  void Update(const RenderTargetTexture& texture, bool alphaAlone);
  GLuint Picture() const { return pictureTexture_; }
  // The picture over the whole 800 x 800 window, each pixel one texel where the sizes agree.
  void CoverWindow(int windowWidth, int windowHeight) const;

 private:
  void Resize(int width, int height);

  GLuint program_ = 0, vertexArray_ = 0, framebuffer_ = 0, pictureTexture_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace lumivane
