#include "app/input/Input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <optional>

#include "app/state/FreeLookState.h"
#include "app/state/EffectActions.h"
#include "app/setup/SceneObjects.h"
#include "core/Console.h"
#include "scene/RendererOpenGL.h"

namespace lumivane {

namespace {

constexpr float kMoveSpeed = 10.0f;   // units per second
constexpr float kLightStep = 0.1f;    // units per frame
const Vec3 kWorldUp{0, 1, 0};

const KeyboardState* keyboardOverride = nullptr;

struct MouseMemory {
  float x = 0, y = 0;
};

MouseMemory& Mouse() {
  static MouseMemory memory;
  return memory;
}

bool Held(int key) {
  if (keyboardOverride) return keyboardOverride->IsHeld(key);
  GLFWwindow* window = glfwGetCurrentContext();
  return window && glfwGetKey(window, key) == GLFW_PRESS;
}

// '+' and '-' are the keys that carry them on the main block or the keypad.
bool PlusHeld() { return Held(GLFW_KEY_EQUAL) || Held(GLFW_KEY_KP_ADD); }
bool MinusHeld() { return Held(GLFW_KEY_MINUS) || Held(GLFW_KEY_KP_SUBTRACT); }

// A zero-length vector has no direction: a move along it is skipped rather than filling the
// camera with NaN.
std::optional<Vec3> Direction(const Vec3& v) {
  const float size = length(v);
  if (!(size > 0.0f) || !std::isfinite(size)) return std::nullopt;
  return v / size;
}

float FrameDelta() { return Scene().renderer ? Scene().renderer->deltaTime : 0.0f; }

void LookFromFreeLook(Camera& camera) {
  const FreeLookState& freeLook = FreeLook();
  camera.setLookAt(freeLook.eye, freeLook.eye + freeLook.direction, kWorldUp);
}

void MoveEye(int key, const Vec3& along, float distance) {
  if (!Held(key)) return;
  const std::optional<Vec3> direction = Direction(along);
  if (!direction) return;
  FreeLook().eye += *direction * distance;
  LookFromFreeLook(Scene().sceneCamera2);
}

void PrintVector(const char* label, const Vec3& v) { PrintLine(label, v.x, " ", v.y, " ", v.z); }

void MoveLight() {
  const bool minus = MinusHeld();
  if (!minus && !PlusHeld()) return;
  SceneObjects& scene = Scene();
  Camera& lightCamera = scene.lightCamera;
  const Vec3 eye = lightCamera.GetPosition();
  const Vec3 center = lightCamera.GetCenterPositon();
  const Vec3 up = lightCamera.GetUpVector();
  const std::optional<Vec3> toCenter = Direction(center - eye);
  if (!toCenter) return;
  const Vec3 moved = minus ? eye - *toCenter * kLightStep : eye + *toCenter * kLightStep;
  if (!Direction(center - moved)) return;  // the light would sit on its own centre
  scene.light.position = moved;
  lightCamera.setLookAt(moved, center, up);
  PrintVector("light->GetPosition() << ", scene.light.position);
  PrintVector("light->GetPosition() << ", lightCamera.GetPosition());
  PrintVector("light->GetCenterPositon() << ", lightCamera.GetCenterPositon());
  PrintVector("light->GetUpVector() << ", lightCamera.GetUpVector());
}

}  // namespace

void SetKeyboardState(const KeyboardState* keyboard) { keyboardOverride = keyboard; }

void OnKey(GLFWwindow*, int, int, int action, int) {
  if (action == GLFW_REPEAT) return;  // a held key acts on its press, not on its repeats
  if (Held(GLFW_KEY_1)) AskFor(EffectAction::kStartStopParticles);
  if (Held(GLFW_KEY_2)) AskFor(EffectAction::kMotionBlur);
  if (Held(GLFW_KEY_3)) AskFor(EffectAction::kDepthOfField);
  if (Held(GLFW_KEY_4)) AskFor(EffectAction::kNoEffect);
  if (Held(GLFW_KEY_5)) AskFor(EffectAction::kResetOrStartFluid);
  // The keys 6 to 9 and 0 have no action.
}

void HandleMovementKeys() {
  const FreeLookState& freeLook = FreeLook();
  const float step = kMoveSpeed * FrameDelta();
  MoveEye(GLFW_KEY_Q, freeLook.turnAxis, -step);
  MoveEye(GLFW_KEY_E, freeLook.turnAxis, step);
  MoveEye(GLFW_KEY_W, freeLook.direction, step);
  MoveEye(GLFW_KEY_S, freeLook.direction, -step);
  MoveEye(GLFW_KEY_D, cross(freeLook.direction, freeLook.turnAxis), step);
  MoveEye(GLFW_KEY_A, cross(freeLook.direction, freeLook.turnAxis), -step);
  MoveLight();
}

void HandleMouseLook(int x, int y, int leftButton) {
  MouseMemory& mouse = Mouse();
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (leftButton == 1) {
    FreeLookState& freeLook = FreeLook();
    const float dt = FrameDelta();
    freeLook.direction += freeLook.turnAxis * ((fy - mouse.y) * dt);
    freeLook.direction += cross(freeLook.direction, freeLook.turnAxis) * ((fx - mouse.x) * dt);
    LookFromFreeLook(Scene().sceneCamera2);
    LookFromFreeLook(Scene().sceneCamera1);
  }
  mouse.x = fx;
  mouse.y = fy;
}

}  // namespace lumivane
