/*
 * Turns a render target's texels into a plain RGBA picture with one full-screen triangle. Update
 * sizes the picture to the target, hands the shader the target's meaning and planes, and draws
 * into a framebuffer of its own. The result is then sampled through Picture or copied to the
 * window by CoverWindow, so both need an Update first.
 */
#include "player/TargetView.h"

#include "core/Console.h"

namespace lumivane {

namespace {

// A triangle over the whole target; every pixel fetches its own texel (a cube face: the texel
// centre's direction).
const char* const kVertexSource = R"(#version 330 core
void main() {
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Depth is brought back to eye distance, then scaled so that near is black and far is white. With
// planes 1 and 200, a texel of 0.5 gives z = 0, an eye distance of 400 / 201 = 1.99 and a grey of
// only 0.005, while 1.0 gives 200 and white. Velocity is scaled by 4 around 0.5: 0.05 shows as
// 0.7, and anything beyond 0.125 either way is clamped.
const char* const kFragmentSource = R"(#version 330 core
uniform sampler2D plane;
uniform samplerCube cube;
uniform bool isCube;
uniform int face;
uniform int meaning;  // 0 colour, 1 alpha alone, 2 depth, 3 velocity
uniform float nearPlane, farPlane;
uniform vec2 size;
out vec4 colour;

vec3 FaceDirection(vec2 uv) {
  vec2 p = uv * 2.0 - 1.0;
  if (face == 0) return vec3(1.0, -p.y, -p.x);
  if (face == 1) return vec3(-1.0, -p.y, p.x);
  if (face == 2) return vec3(p.x, 1.0, p.y);
  if (face == 3) return vec3(p.x, -1.0, -p.y);
  if (face == 4) return vec3(p.x, -p.y, 1.0);
  return vec3(-p.x, -p.y, -1.0);
}

void main() {
  vec4 texel = isCube ? texture(cube, FaceDirection(gl_FragCoord.xy / size))
                      : texelFetch(plane, ivec2(gl_FragCoord.xy), 0);
  if (meaning == 1) {
    colour = vec4(vec3(texel.a), 1.0);
  } else if (meaning == 2) {
    float z = texel.r * 2.0 - 1.0;
    float eye = 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
    colour = vec4(vec3((eye - nearPlane) / (farPlane - nearPlane)), 1.0);
  } else if (meaning == 3) {
    colour = vec4(clamp(0.5 + 4.0 * texel.rg, 0.0, 1.0), 0.5, 1.0);
  } else {
    colour = vec4(texel.rgb, 1.0);
  }
}
)";

// A failed compile is printed and the shader is returned all the same, so the caller gets a name
// in both cases.
GLuint CompiledStage(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    PrintError("The player's target view does not compile: ", log);
  }
  return shader;
}

GLuint LinkedProgram() {
  const GLuint program = glCreateProgram();
  const GLuint vertex = CompiledStage(GL_VERTEX_SHADER, kVertexSource);
  const GLuint fragment = CompiledStage(GL_FRAGMENT_SHADER, kFragmentSource);
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // A shader still attached is only marked for deletion; GL frees it together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  return program;
}

// The numbers must match the branches on "meaning" in the fragment shader. Only colour targets
// heed alphaAlone; depth and velocity ignore it.
int MeaningUniform(TexelMeaning meaning, bool alphaAlone) {
  switch (meaning) {
    case TexelMeaning::kDepth:
      return 2;
    case TexelMeaning::kVelocity:
      return 3;
    case TexelMeaning::kColour:
      break;
  }
  return alphaAlone ? 1 : 0;
}

}  // namespace

TargetView::TargetView() : program_(LinkedProgram()) {
  glGenVertexArrays(1, &vertexArray_);
  glGenFramebuffers(1, &framebuffer_);
  glUseProgram(program_);
  // The two samplers need separate units even though each draw uses one: GL refuses to draw when
  // samplers of different types point at the same unit.
  glUniform1i(glGetUniformLocation(program_, "plane"), 0);
  glUniform1i(glGetUniformLocation(program_, "cube"), 1);
  glUseProgram(0);
}

TargetView::~TargetView() {
  glDeleteTextures(1, &pictureTexture_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

// The picture is made anew only when the size changes, so repeated updates of one target reuse it.
// A new size means a new texture name, which is why it is attached to the framebuffer again. On
// the first call the old name is 0, which glDeleteTextures ignores.
void TargetView::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  glDeleteTextures(1, &pictureTexture_);
  glGenTextures(1, &pictureTexture_);
  glBindTexture(GL_TEXTURE_2D, pictureTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps; with level 0 alone the picture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureTexture_, 0);
}

void TargetView::Update(const RenderTargetTexture& texture, bool alphaAlone) {
  Resize(texture.width, texture.height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The viewport equals the target's size, so gl_FragCoord addresses exactly one texel per pixel.
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  // Blending, culling or a scissor box left on by earlier drawing could alter or cut the triangle.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  const bool isCube = texture.target == GL_TEXTURE_CUBE_MAP;
  glUniform1i(glGetUniformLocation(program_, "isCube"), isCube);
  glUniform1i(glGetUniformLocation(program_, "face"), texture.face);
  glUniform1i(glGetUniformLocation(program_, "meaning"), MeaningUniform(texture.meaning, alphaAlone));
  glUniform1f(glGetUniformLocation(program_, "nearPlane"), texture.nearPlane);
  glUniform1f(glGetUniformLocation(program_, "farPlane"), texture.farPlane);
  glUniform2f(glGetUniformLocation(program_, "size"), static_cast<float>(width_), static_cast<float>(height_));
  // The unit follows the sampler set in the constructor: 1 for a cube, 0 for a plane.
  glActiveTexture(isCube ? GL_TEXTURE1 : GL_TEXTURE0);
  glBindTexture(texture.target, texture.texture);
  // A depth texture that compares would give 0 or 1, not its depth.
  GLint compareMode = GL_NONE;
  if (!isCube) {
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  }
  // The corners come from gl_VertexID, so the vertex array holds no attributes, but the core
  // profile still demands that one is bound.
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The texture belongs to the demo, so its compare mode goes back to what it was, for passes that
  // sample it with comparison.
  if (!isCube) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, compareMode);
  glBindTexture(texture.target, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Stretches the picture to the window without smoothing: a 400 x 400 target in the 800 x 800
// window gives each texel a block of 2 x 2 pixels.
void TargetView::CoverWindow(int windowWidth, int windowHeight) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace lumivane
