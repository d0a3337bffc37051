#pragma once
// A line to drive along, sampled densely: the track's centre line as the autopilot and
// the track builder share it. Distances are metres from the line's start; lateral
// offsets and curvature are signed towards the right (the way steering counts), so a
// right-hand bend has positive curvature.
#include <vector>

#include "engine/math.h"

namespace Race {

struct LinePoint {
  engine::Vector3 position;
  engine::Vector3 forward;  // unit, horizontal
  engine::Vector3 right;    // unit, horizontal
  float distance = 0;
  float curvature = 0;  // 1/m
  float halfWidth = 5;  // of the road
};

class DrivingLine {
 public:
  DrivingLine() = default;
  // Needs two points or more, in order of increasing distance.
  DrivingLine(std::vector<LinePoint> points, bool closed);

  float Length() const { return length_; }
  bool Closed() const { return closed_; }
  const std::vector<LinePoint>& Points() const { return points_; }

  // Distance brought into [0, length): wrapped on a closed line, clamped on an open one.
  float Wrap(float distance) const;
  // The line at `distance`, interpolated between samples.
  LinePoint At(float distance) const;

  struct Projection {
    float distance = 0;
    float lateral = 0;  // towards the right, m
  };
  // The nearest point of the line to `position` (height ignored). With a hint >= 0 the
  // search stays within `window` metres of it, which keeps a car on its own part of a
  // track whose line passes close to itself.
  Projection Project(engine::Vector3 position, float hint = -1, float window = 150) const;

 private:
  std::size_t IndexAt(float distance) const;

  std::vector<LinePoint> points_;
  bool closed_ = false;
  float length_ = 0;
};

}  // namespace Race
