/*
 * Turns positions into distances along a sampled line and back. Wrap brings a distance into the
 * line's own range, IndexAt finds the sample at or before it, and At interpolates from there to
 * the next sample. Project works the other way, testing the segments between samples and keeping
 * the nearest. IndexAt relies on the samples' distances rising and does not wrap by itself, so its
 * callers pass it a wrapped distance.
 */
#include "track/driving_line.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Race {

using engine::Vector3;

DrivingLine::DrivingLine(std::vector<LinePoint> points, bool closed) : points_(std::move(points)), closed_(closed) {
  if (points_.size() < 2) throw std::invalid_argument("a driving line needs at least two points");
  length_ = points_.back().distance;
  // The stretch from the last sample back to the first has no sample of its own, so its length is
  // added here; At and Project rely on it.
  if (closed_) length_ += Vector3::Distance(points_.back().position, points_.front().position);
}

float DrivingLine::Wrap(float distance) const {
  if (length_ <= 0) return 0;
  if (closed_) {
    // fmod keeps the sign of its argument: on a 300 m line -10 stays -10 and then becomes 290.
    distance = std::fmod(distance, length_);
    return distance < 0 ? distance + length_ : distance;
  }
  return std::clamp(distance, 0.0f, points_.back().distance);
}

std::size_t DrivingLine::IndexAt(float distance) const {
  auto it = std::upper_bound(points_.begin(), points_.end(), distance,
                             [](float d, const LinePoint& p) { return d < p.distance; });
  return it == points_.begin() ? 0 : static_cast<std::size_t>(it - points_.begin()) - 1;
}

LinePoint DrivingLine::At(float distance) const {
  distance = Wrap(distance);
  const std::size_t i = IndexAt(distance);
  const LinePoint& a = points_[i];
  const bool last = i + 1 == points_.size();
  if (last && !closed_) return a;
  const LinePoint& b = last ? points_.front() : points_[i + 1];
  // On the closing segment b is the first sample, whose distance starts over, so the line's length
  // marks the end instead.
  const float span = (last ? length_ : b.distance) - a.distance;
  const float t = span > 0 ? (distance - a.distance) / span : 0;
  LinePoint p;
  p.position = Vector3::LerpUnclamped(a.position, b.position, t);
  p.forward = Vector3::LerpUnclamped(a.forward, b.forward, t).Normalized();
  p.right = Vector3{p.forward.z, 0, -p.forward.x};
  p.distance = distance;
  p.curvature = a.curvature + (b.curvature - a.curvature) * t;
  p.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * t;
  return p;
}

DrivingLine::Projection DrivingLine::Project(Vector3 position, float hint, float window) const {
  const std::size_t n = points_.size();
  const std::size_t segments = closed_ ? n : n - 1;
  float best = 1e30f;
  Projection result;
  auto consider = [&](std::size_t i) {
    const LinePoint& a = points_[i];
    const LinePoint& b = points_[(i + 1) % n];
    const Vector3 ab{b.position.x - a.position.x, 0, b.position.z - a.position.z};
    const Vector3 ap{position.x - a.position.x, 0, position.z - a.position.z};
    const float len2 = ab.SqrMagnitude();
    const float t = len2 > 0 ? std::clamp(ap.Dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vector3 offset = ap - ab * t;
    const float d2 = offset.SqrMagnitude();
    if (d2 >= best) return;
    best = d2;
    const Vector3 forward = ab.Normalized();
    const Vector3 right{forward.z, 0, -forward.x};
    result.distance = Wrap(a.distance + std::sqrt(len2) * t);
    result.lateral = offset.Dot(right);
  };
  if (hint < 0) {
    for (std::size_t i = 0; i < segments; ++i) consider(i);
    return result;
  }
  // Walk the samples within the window around the hint, wrapping on a closed line.
  const std::size_t start = IndexAt(Wrap(hint - window));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (start + k) % n;
    if (!closed_ && i < start) break;
    if (i < segments) consider(i);
    float ahead = points_[i].distance - hint;
    if (closed_) {
      ahead = Wrap(ahead);
      // On a 1000 m line with hint 10 and window 150 the walk starts at 860, where ahead wraps to
      // 850; more than half a lap counts as behind, so it goes on until a sample lies past 160.
      if (ahead > length_ * 0.5f) ahead = -1;  // still behind the hint
    }
    if (ahead > window) break;
  }
  return result;
}

}  // namespace Race
