#pragma once

namespace lumivane {

// Something the timeline does at a point of the demo's time axis.
class Event {
 public:
  explicit Event(float time) : time(time) {}
  virtual ~Event() = default;
  virtual void Fire() = 0;

  bool fired = false;
  float time;  // seconds
};

}  // namespace lumivane
