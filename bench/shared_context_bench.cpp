// Whether a second shared GL context on a thread of its own draws beside the first one: two
// independent passes of vertex-heavy meshes into their own targets, both on one context one
// after the other, or one on each context at the same time. llvmpipe does the vertex shading,
// clipping and binning of a context on the thread that issues its draws; these figures say how
// much of that a second issuing thread takes off the frame's. The second pair of cases puts the
// vertex-heavy pass beside a pass that is heavy on fragments instead (a blur of a 1024^2 map, as
// the frame's shadow blur): its rasterizer threads then keep every core busy, and the second
// context's issuing thread competes with them.
//
// Run from build/, under Xvfb without a display:  ./bench/shared_context_bench
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace {

constexpr int kTargetSize = 512;
constexpr int kGrid = 160;  // kGrid^2 quads, fully expanded: 153 600 vertices a mesh
constexpr int kDrawsPerPass = 4;
constexpr int kFillSize = 1024;
constexpr int kFillsPerPass = 4;

const char* kVertexSource = R"(#version 330 core
in vec4 in_position;
uniform mat4 model;
uniform mat4 viewProjection;
out vec3 normal;
out vec4 light;
void main() {
  vec4 world = model * in_position;
  normal = transpose(inverse(mat3(model))) * vec3(0.0, 0.0, 1.0);
  light = viewProjection * world * 0.5 + 0.5;
  gl_Position = viewProjection * world;
})";

const char* kFragmentSource = R"(#version 330 core
in vec3 normal;
in vec4 light;
out vec4 colour;
void main() { colour = vec4(normalize(normal) * 0.5 + 0.5, light.x); })";

// A full-screen triangle from the vertex index: eleven taps of the source along x per pixel.
const char* kFillVertexSource = R"(#version 330 core
void main() {
  vec2 corner = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID & 2) * 2 - 1);
  gl_Position = vec4(corner, 0.0, 1.0);
})";

const char* kFillFragmentSource = R"(#version 330 core
uniform sampler2D source;
out vec4 colour;
void main() {
  vec4 sum = vec4(0.0);
  ivec2 last = textureSize(source, 0) - 1;
  for (int i = -5; i <= 5; ++i)
    sum += texelFetch(source, clamp(ivec2(gl_FragCoord.xy) + ivec2(i, 0), ivec2(0), last), 0);
  colour = sum / 11.0;
})";

GLuint Compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

std::vector<float> GridTriangles() {
  std::vector<float> corners;
  auto corner = [&](int x, int y) {
    corners.insert(corners.end(), {2.0f * x / kGrid - 1, 2.0f * y / kGrid - 1, 0, 1});
  };
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      corner(x, y), corner(x + 1, y), corner(x + 1, y + 1);
      corner(x, y), corner(x + 1, y + 1), corner(x, y + 1);
    }
  return corners;
}

// What both contexts share (program, vertex buffer), made on the first.
struct SharedObjects {
  GLuint program = 0, buffer = 0;
  GLuint fillProgram = 0, fillSource = 0;
  GLsizei vertexCount = 0;
  void create() {
    program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexSource));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentSource));
    glBindAttribLocation(program, 0, "in_position");
    glLinkProgram(program);
    fillProgram = glCreateProgram();
    glAttachShader(fillProgram, Compile(GL_VERTEX_SHADER, kFillVertexSource));
    glAttachShader(fillProgram, Compile(GL_FRAGMENT_SHADER, kFillFragmentSource));
    glLinkProgram(fillProgram);
    const std::vector<float> texels(4 * kFillSize * kFillSize, 0.5f);
    glGenTextures(1, &fillSource);
    glBindTexture(GL_TEXTURE_2D, fillSource);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kFillSize, kFillSize, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<float> corners = GridTriangles();
    vertexCount = static_cast<GLsizei>(corners.size() / 4);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
                 corners.data(), GL_STATIC_DRAW);
  }
};

// What a context cannot share (framebuffer, vertex array): one pass's own objects.
struct PassObjects {
  GLuint framebuffer = 0, texture = 0, depth = 0, vertexArray = 0;
  void create(const SharedObjects& shared) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetSize, kTargetSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, shared.buffer);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
  }
  // Issues the pass and waits for its pixels.
  void draw(const SharedObjects& shared) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kTargetSize, kTargetSize);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(shared.program);
    glBindVertexArray(vertexArray);
    const GLint model = glGetUniformLocation(shared.program, "model");
    const GLint viewProjection = glGetUniformLocation(shared.program, "viewProjection");
    for (int k = 0; k < kDrawsPerPass; ++k) {
      const float turn = 0.1f * k, c = std::cos(turn), s = std::sin(turn);
      const float rotation[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, -0.1f * k, 1};
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      glUniformMatrix4fv(model, 1, GL_FALSE, rotation);
      glUniformMatrix4fv(viewProjection, 1, GL_FALSE, identity);
      glDrawArrays(GL_TRIANGLES, 0, shared.vertexCount);
    }
    glFinish();
  }
};

// The blur-like pass's own objects on the first context: a 1024^2 target and an empty vertex
// array (the triangle comes from the vertex index).
struct FillPassObjects {
  GLuint framebuffer = 0, texture = 0, vertexArray = 0;
  void create() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kFillSize, kFillSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenVertexArrays(1, &vertexArray);
  }
  // Issues the pass and waits for its pixels.
  void draw(const SharedObjects& shared) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kFillSize, kFillSize);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(shared.fillProgram);
    glBindVertexArray(vertexArray);
    glBindTexture(GL_TEXTURE_2D, shared.fillSource);
    for (int k = 0; k < kFillsPerPass; ++k) glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
  }
};

GLFWwindow* first = nullptr;
GLFWwindow* second = nullptr;
SharedObjects shared;
PassObjects passOnFirst, secondPassOnFirst, passOnSecond;
FillPassObjects fillOnFirst;

// Runs the second context's pass on a thread of its own while the first context draws `besides`.
template <typename Besides>
void WithPassOnSecond(Besides besides) {
  std::thread beside([] {
    glfwMakeContextCurrent(second);
    passOnSecond.draw(shared);
    glfwMakeContextCurrent(nullptr);
  });
  besides();
  beside.join();
}

void BM_TwoPassesOneContext(benchmark::State& state) {
  for (auto _ : state) {
    passOnFirst.draw(shared);
    secondPassOnFirst.draw(shared);
  }
}

void BM_TwoPassesTwoContexts(benchmark::State& state) {
  for (auto _ : state) WithPassOnSecond([] { passOnFirst.draw(shared); });
}

void BM_FillPass(benchmark::State& state) {
  for (auto _ : state) fillOnFirst.draw(shared);
}

void BM_VertexAndFillPassOneContext(benchmark::State& state) {
  for (auto _ : state) {
    passOnFirst.draw(shared);
    fillOnFirst.draw(shared);
  }
}

void BM_VertexAndFillPassTwoContexts(benchmark::State& state) {
  for (auto _ : state) WithPassOnSecond([] { fillOnFirst.draw(shared); });
}

void BM_OnePass(benchmark::State& state) {
  for (auto _ : state) passOnFirst.draw(shared);
}

}  // namespace

BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPassesOneContext)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPassesTwoContexts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexAndFillPassOneContext)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VertexAndFillPassTwoContexts)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  first = glfwCreateWindow(64, 64, "first", nullptr, nullptr);
  second = first ? glfwCreateWindow(64, 64, "second", nullptr, first) : nullptr;
  if (!second) {
    std::cerr << "Failed to create two shared GL contexts.\n";
    return 1;
  }
  glfwMakeContextCurrent(second);
  glewExperimental = GL_TRUE;
  glewInit();
  glfwMakeContextCurrent(first);
  glewInit();
  shared.create();
  passOnFirst.create(shared);
  secondPassOnFirst.create(shared);
  fillOnFirst.create();
  glFinish();
  glfwMakeContextCurrent(second);
  passOnSecond.create(shared);
  glFinish();
  glfwMakeContextCurrent(first);
  benchmark::RunSpecifiedBenchmarks();
  glfwTerminate();
  return 0;
}
