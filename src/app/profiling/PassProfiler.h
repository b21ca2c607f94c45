#pragma once

#include <GL/glew.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/profiling/FrameProfile.h"
#include "scene/PassObserver.h"

namespace lumivane {

// Times every render pass on the GL clock (a GL_TIME_ELAPSED query around each) and on the frame
// thread's clock while its calls are issued, and the simulation steps of the frame on the CPU
// clock, and sums them per demo segment. The queries
// of a frame are read when the frame is finished, after the buffer swap has waited for them.
class PassProfiler : public PassObserver {
 public:
  PassProfiler() = default;  // needs the GL context current from the first pass on
  ~PassProfiler() override;
  PassProfiler(const PassProfiler&) = delete;
  PassProfiler& operator=(const PassProfiler&) = delete;

  void passBegins(const RenderPass& pass) override;
  void passEnds(const RenderPass& pass) override;
  void stepBegins(const char* name);
  void stepEnds();

  // Adds what this frame measured to the segment (segments keep their first-seen order).
  void finishFrame(const std::string& segment);
  const FrameProfile& profile() const { return profile_; }

 private:
  struct PendingQuery {
    std::string pass;
    GLuint query;
  };
  struct Measured {
    std::string item;
    ProfileClock clock;
    double milliseconds;
  };

  GLuint takeQuery();
  SegmentProfile& segmentNamed(const std::string& segment);

  std::vector<GLuint> freeQueries_, allQueries_;
  std::vector<PendingQuery> pending_;
  std::vector<Measured> measured_;
  int openPasses_ = 0;  // a pass drawn inside another is timed as part of it
  const char* openStep_ = nullptr;
  std::chrono::steady_clock::time_point stepStart_, passStart_;
  FrameProfile profile_;
};

// The profiler the frame reports its simulation steps to; none unless a tool sets one.
void SetStepProfiler(PassProfiler* profiler);

// Times one simulation step of the frame on the CPU clock while a step profiler is set.
class ProfiledStep {
 public:
  explicit ProfiledStep(const char* name);
  ~ProfiledStep();
  ProfiledStep(const ProfiledStep&) = delete;
  ProfiledStep& operator=(const ProfiledStep&) = delete;
};

}  // namespace lumivane
