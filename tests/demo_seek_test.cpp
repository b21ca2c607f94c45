// Moving the demo to other moments in one process, on its real window and scene: a kept state
// plays on to the very frames it played to before, the sounds playing at T are told with their
// offsets, a fast forward starts no sound, the frame clock goes on with ordinary deltas, and the
// shadow map goes on being drawn only over its casters' area.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/FrameComposition.h"
#include "app/frame/ParticleEffect.h"
#include "app/frame/PostEffects.h"
#include "app/seek/DemoSeek.h"
#include "app/setup/SceneObjects.h"
#include "app/startup/Demo.h"
#include "app/timeline/SoundEvent.h"
#include "app/timeline/SoundStartSchedule.h"
#include "app/timeline/TimeSource.h"
#include "core/Shader.h"
#include "scene/RenderPass.h"
#include "scene/RendererOpenGL.h"
#include "scene/TexelRect.h"
#include "scene/VertexGeometry.h"
#include "support/DemoHarness.h"

namespace lumivane {
namespace {

// A power of two: the fixed clock's sums are exact, whatever the starting point.
constexpr double kDelta = 0.25;

// The times the seek table goes back to, drawn once by the suite's own run from 0.
constexpr double kSeekTargets[] = {0.5, 10, 40, 88, 92, 128};

struct Demo {
  std::unique_ptr<test::RunningDemo> running;
  std::shared_ptr<const KeptDemoState> start;
  std::map<double, std::vector<unsigned char>> runFromZero;  // by T
};

std::vector<unsigned char> BackBuffer() { return test::BackBufferPixels(); }

// The demo started once for the suite, with its run from 0 to the seek table's times.
Demo& StartedDemo() {
  static Demo* demo = [] {
    auto* started = new Demo();
    started->running = test::StartDemoInWindow();
    if (!started->running->minimal) return started;
    started->start = KeepDemoState();
    for (double target : kSeekTargets) {
      FastForwardOn(started->running->clock, target, kDelta);
      started->runFromZero[target] = BackBuffer();
    }
    return started;
  }();
  return *demo;
}

ManualTimeSource& Clock() { return StartedDemo().running->clock; }

double Now() { return Scene().renderer->time; }

void GoTo(double seconds) { FastForwardOn(Clock(), seconds, kDelta); }

// Each test starts from the demo's state before its first frame.
class DemoSeekTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(StartedDemo().running->window, nullptr) << "no window";
    ASSERT_NE(StartedDemo().start, nullptr) << "the demo did not start";
    RestoreDemoState(*StartedDemo().start);
    ASSERT_EQ(Now(), 0.0f);
  }
};

TEST_F(DemoSeekTest, AKeptStatePlaysOnToTheSameFrames) {
  GoTo(99);
  ResetOrStartFluid();  // the smoke steps beside the particles from here on
  GoTo(105);
  const std::shared_ptr<const KeptDemoState> kept = KeepDemoState();
  EXPECT_EQ(KeptTime(*kept), 105.0);
  GoTo(110);
  ASSERT_TRUE(ParticleEffectExists());
  const std::vector<unsigned char> particles = BackBuffer();
  GoTo(124.5);
  ASSERT_TRUE(PostEffects().fluidRunning);
  const std::vector<unsigned char> smoke = BackBuffer();

  RestoreDemoState(*kept);
  EXPECT_EQ(Now(), 105.0f);
  GoTo(110);
  EXPECT_TRUE(BackBuffer() == particles) << "the particles at 110 s";
  GoTo(124.5);
  EXPECT_TRUE(BackBuffer() == smoke) << "the smoke at 124.5 s";
  EXPECT_TRUE(particles != smoke);
}

// Back before the figures move and the room is sorted, from after: both as they were.
TEST_F(DemoSeekTest, BackBeforeTheFiguresMoveTheyStandAsTheyStood) {
  GoTo(40);
  const std::shared_ptr<const KeptDemoState> kept = KeepDemoState();
  GoTo(43);
  const std::vector<unsigned char> before = BackBuffer();
  GoTo(50);
  RestoreDemoState(*kept);
  GoTo(43);
  EXPECT_TRUE(BackBuffer() == before);
}


// Kept at one moment, on to another, back to the kept state and on to a third: the frame there is
// the run from 0's, whatever the visit left in the targets and the scene (the shadow maps across
// 30 s, the figures and the room's order across 45 s, the particles across 89 s, the smoke
// across 125 s, the start's own targets just after 0).
TEST_F(DemoSeekTest, AFrameAfterASeekIsTheRunFromZerosFrame) {
  struct Row {
    double keptAt, visited, backTo;
  };
  const Row table[] = {{0, 40, 10}, {0, 10, 0.5}, {35, 50, 40}, {85, 95, 88}, {85, 100, 92}, {124, 131, 128}};
  for (const Row& row : table) {
    SCOPED_TRACE("kept at " + std::to_string(row.keptAt) + ", visited " + std::to_string(row.visited) +
                 ", back to " + std::to_string(row.backTo));
    RestoreDemoState(*StartedDemo().start);
    std::shared_ptr<const KeptDemoState> kept = StartedDemo().start;
    if (row.keptAt > 0) {
      GoTo(row.keptAt);
      kept = KeepDemoState();
    }
    GoTo(row.visited);
    RestoreDemoState(*kept);
    GoTo(row.backTo);
    EXPECT_EQ(test::DifferingChannels(BackBuffer(), StartedDemo().runFromZero.at(row.backTo)), 0u)
        << "channels that differ from the run from 0";
  }
}

// A held frame drawn again (after a shader edit) is the frame as it was played, motion blur's
// velocities included, and nothing steps: the frames after it are the frames without it.
TEST_F(DemoSeekTest, AFrameDrawnAgainIsTheFrameAsItWasDrawn) {
  for (double at : {75.0, 100.0, 130.0}) {
    SCOPED_TRACE("at " + std::to_string(at) + " s");
    GoTo(at - 1);
    const std::shared_ptr<const KeptDemoState> before = KeepDemoState();
    GoTo(at);
    const std::vector<unsigned char> played = BackBuffer();
    RedrawShownFrame();
    EXPECT_EQ(test::DifferingChannels(BackBuffer(), played), 0u);
    Clock().Advance(kDelta);
    RunFrame();
    const std::vector<unsigned char> next = BackBuffer();

    RestoreDemoState(*before);
    GoTo(at);
    Clock().Advance(kDelta);
    RunFrame();
    EXPECT_EQ(test::DifferingChannels(BackBuffer(), next), 0u) << "the frame after";
  }
}

std::vector<GLuint> RoomIndices() {
  const VertexGeometry& room = *Scene().transparentRoom;
  std::vector<GLuint> indices(room.indexCount);
  glBindBuffer(GL_COPY_READ_BUFFER, room.indexBuffer);
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return indices;
}

// The sorter rewrites one buffer at every sort: a kept order is the order, not that buffer.
TEST_F(DemoSeekTest, AKeptRoomOrderIsTheOrderItself) {
  GoTo(50);
  const std::vector<GLuint> sorted = RoomIndices();
  const std::shared_ptr<const KeptDemoState> kept = KeepDemoState();
  GoTo(60);
  ASSERT_NE(RoomIndices(), sorted) << "the camera moved, and the order with it";
  RestoreDemoState(*kept);
  EXPECT_EQ(RoomIndices(), sorted);
}

struct Playing {
  double time;
  std::vector<std::pair<std::string, double>> sounds;  // name and offset, by name
};

TEST_F(DemoSeekTest, TheSoundsPlayingAtTAreToldWithTheirOffsets) {
  // start 6.5 s long, bg_robot 16 s, drop 1.05 s, Brake 0.9 s, Menuet L 36.06 s, move 1.3 s
  // (twice, 95 and 97 s), explosion_end 5 s.
  const Playing table[] = {
      {0.5, {{"start", 0.4}}},
      {50, {}},
      {75.5, {{"Brake", 0.45}, {"bg_robot", 5.5}, {"drop", 0.75}}},
      {97.5, {{"Menuet L", 8.5}, {"move", 0.5}}},
      {124, {{"Menuet L", 35}, {"explosion_end", 1}}},
  };
  for (const Playing& expected : table) {
    GoTo(expected.time);
    SCOPED_TRACE("T = " + std::to_string(Now()));
    std::vector<SoundInProgress> playing = SoundsPlayingNow();
    std::sort(playing.begin(), playing.end(),
              [](const SoundInProgress& a, const SoundInProgress& b) { return a.name < b.name; });
    ASSERT_EQ(playing.size(), expected.sounds.size());
    for (size_t i = 0; i < playing.size(); ++i) {
      EXPECT_EQ(playing[i].name, expected.sounds[i].first);
      EXPECT_NEAR(playing[i].offsetSeconds, expected.sounds[i].second, 1e-3) << playing[i].name;
      ASSERT_NE(playing[i].event, nullptr);
      EXPECT_EQ(playing[i].event->Name(), playing[i].name);
    }
  }
}

// Takes the sounds the timeline starts instead of playing them.
class SoundsStarted : public SoundStartSchedule {
 public:
  SoundsStarted() { SetSoundStartSchedule(this); }
  ~SoundsStarted() override { SetSoundStartSchedule(nullptr); }
  void Add(SoundEvent& event) override { names.push_back(event.Name()); }
  std::vector<std::string> names;
};

TEST_F(DemoSeekTest, AFastForwardStartsNoSoundAndTheNextFramesStartTheirs) {
  SoundsStarted started;
  GoTo(94.5);
  EXPECT_TRUE(started.names.empty());
  while (Now() < 95.5) {
    Clock().Advance(kDelta);
    RunFrame();
  }
  EXPECT_EQ(started.names, std::vector<std::string>{"move"});
}

TEST_F(DemoSeekTest, TheFrameClockGoesOnWithAnOrdinaryDelta) {
  FastForwardTo(31, 1.0 / 30);
  EXPECT_NEAR(Now(), 31, 1.0 / 30);
  const float reached = Now();
  Clock().Advance(0.02);
  RunFrame();
  EXPECT_FLOAT_EQ(Scene().renderer->deltaTime, 0.02f);
  EXPECT_FLOAT_EQ(Now(), reached + 0.02f);

  const std::shared_ptr<const KeptDemoState> kept = KeepDemoState();
  GoTo(40);
  RestoreDemoState(*kept);
  Clock().Advance(0.03);
  RunFrame();
  EXPECT_FLOAT_EQ(Scene().renderer->deltaTime, 0.03f);
  EXPECT_FLOAT_EQ(Now(), static_cast<float>(KeptTime(*kept)) + 0.03f);
}

int TexelCount(const TexelRect& area) { return area.width() * area.height(); }

// Wherever the demo is moved to in scene 2, the figures standing or moving, the shadow pass draws
// only over the casters' area and each blur over the pass's before it, widened: far less than
// the map. That the pictures stay the same, the whole-run comparison with every pass drawn shows.
TEST_F(DemoSeekTest, SceneTwosShadowMapIsDrawnOverItsCastersArea) {
  if (!Scene().renderer->skipsPasses()) GTEST_SKIP() << "every pass is drawn whole";
  const int mapTexels = Scene().lightCamera.width * Scene().lightCamera.height;
  for (double at : {36.0, 55.0, 75.0, 131.0}) {
    GoTo(at);
    Clock().Advance(kDelta);
    RunFrame();
    const std::optional<TexelRect>& shadow = Scene().shadowPass.drawnArea;
    const std::optional<TexelRect>& across = Scene().shadowBlurPass0.drawnArea;
    const std::optional<TexelRect>& along = Scene().shadowBlurPass1.drawnArea;
    ASSERT_TRUE(shadow && across && along) << "at " << at << " s";
    EXPECT_FALSE(shadow->empty()) << "at " << at << " s";
    EXPECT_EQ(Union(*shadow, *across), *across) << "at " << at << " s";
    EXPECT_EQ(Union(*across, *along), *along) << "at " << at << " s";
    EXPECT_LT(TexelCount(*along), mapTexels / 2) << "at " << at << " s";
  }
}

}  // namespace
}  // namespace lumivane
