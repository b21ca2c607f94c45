#include "app/profiling/PassProfiler.h"

#include <algorithm>
#include <utility>

#include "app/setup/SceneObjects.h"

namespace lumivane {

namespace {

PassProfiler* stepProfiler = nullptr;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string PassName(const RenderPass& pass) {
  SceneObjects& s = Scene();
  const std::pair<const RenderPass*, const char*> names[] = {
      {&s.mainPass1, "mainPass1"},
      {&s.mainPass2, "mainPass2"},
      {&s.transparentPass2, "transparentPass2"},
      {&s.figurePass1, "figurePass1"},
      {&s.shadowPass, "shadowPass"},
      {&s.shadowBlurPass0, "shadowBlurPass0"},
      {&s.shadowBlurPass1, "shadowBlurPass1"},
      {&s.motionBlurPass, "motionBlurPass"},
      {&s.dofBlurPass, "dofBlurPass"},
      {&s.dofCombinePass, "dofCombinePass"},
      {&s.bloomCombinePass, "bloomCombinePass"},
      {&s.envCubePass1, "envCubePass1"},
      {&s.envCubePass2, "envCubePass2"},
      {&s.envConvertPass, "envConvertPass"},
      {&s.fluidBackPass, "fluidBackPass"},
      {&s.fluidFrontPass, "fluidFrontPass"},
      {&s.fluidRayPass, "fluidRayPass"},
      {&s.smokeCompositePass, "smokeCompositePass"},
  };
  for (const auto& [known, name] : names)
    if (known == &pass) return name;
  return "unnamed pass";
}

}  // namespace

PassProfiler::~PassProfiler() {
  if (!allQueries_.empty()) glDeleteQueries(static_cast<GLsizei>(allQueries_.size()), allQueries_.data());
}

GLuint PassProfiler::takeQuery() {
  if (freeQueries_.empty()) {
    GLuint query = 0;
    glGenQueries(1, &query);
    allQueries_.push_back(query);
    return query;
  }
  const GLuint query = freeQueries_.back();
  freeQueries_.pop_back();
  return query;
}

void PassProfiler::passBegins(const RenderPass& pass) {
  if (openPasses_++ > 0) return;
  const GLuint query = takeQuery();
  glBeginQuery(GL_TIME_ELAPSED, query);
  pending_.push_back({PassName(pass), query});
  passStart_ = std::chrono::steady_clock::now();
}

void PassProfiler::passEnds(const RenderPass&) {
  if (openPasses_ == 0 || --openPasses_ > 0) return;
  glEndQuery(GL_TIME_ELAPSED);
  // A tiling rasterizer runs the end of the query only with the commands queued after it;
  // without a flush the pass would also be charged for the CPU work that follows it.
  glFlush();
  measured_.push_back({pending_.back().pass, ProfileClock::Issue, MillisecondsSince(passStart_)});
}

void PassProfiler::stepBegins(const char* name) {
  openStep_ = name;
  stepStart_ = std::chrono::steady_clock::now();
}

void PassProfiler::stepEnds() {
  if (!openStep_) return;
  measured_.push_back({openStep_, ProfileClock::Cpu, MillisecondsSince(stepStart_)});
  openStep_ = nullptr;
}

SegmentProfile& PassProfiler::segmentNamed(const std::string& segment) {
  const auto found = std::find_if(profile_.begin(), profile_.end(),
                                  [&](const SegmentProfile& known) { return known.segment == segment; });
  if (found != profile_.end()) return *found;
  profile_.push_back({segment, 0, {}});
  return profile_.back();
}

void PassProfiler::finishFrame(const std::string& segment) {
  for (const PendingQuery& pending : pending_) {
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(pending.query, GL_QUERY_RESULT, &nanoseconds);
    measured_.push_back({pending.pass, ProfileClock::Gpu, static_cast<double>(nanoseconds) / 1e6});
    freeQueries_.push_back(pending.query);
  }
  pending_.clear();
  SegmentProfile& target = segmentNamed(segment);
  ++target.frames;
  for (const Measured& one : measured_) {
    auto entry = std::find_if(target.entries.begin(), target.entries.end(), [&](const ProfileEntry& known) {
      return known.item == one.item && known.clock == one.clock;
    });
    if (entry == target.entries.end()) {
      target.entries.push_back({one.item, one.clock, 0, 0});
      entry = target.entries.end() - 1;
    }
    ++entry->calls;
    entry->totalMilliseconds += one.milliseconds;
  }
  measured_.clear();
}

void SetStepProfiler(PassProfiler* profiler) { stepProfiler = profiler; }

ProfiledStep::ProfiledStep(const char* name) {
  if (stepProfiler) stepProfiler->stepBegins(name);
}

ProfiledStep::~ProfiledStep() {
  if (stepProfiler) stepProfiler->stepEnds();
}

}  // namespace lumivane
