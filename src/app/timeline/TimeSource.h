#pragma once

namespace lumivane {

// Where the frame clock reads the time, in seconds. The demo reads the window system's timer;
// tools can drive the same frames on a clock of their own.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual double Now() = 0;
};

// The window system's timer (seconds since the window system started).
class WindowSystemTimeSource : public TimeSource {
 public:
  double Now() override;
};

// A clock that only moves when told to, for runs that must not depend on the machine's speed.
// It should not stay at 0: the frame clock reads a timestamp of 0 as "no frame finished yet".
class ManualTimeSource : public TimeSource {
 public:
  explicit ManualTimeSource(double startSeconds) : now_(startSeconds) {}
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace lumivane
