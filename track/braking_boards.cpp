#include "track/braking_boards.h"

#include <algorithm>
#include <cmath>

namespace Redirar {

namespace {

constexpr float kGravity = 9.81f;
// Gentler than a 10 km radius is a straight: no driver brakes for it.
constexpr float kStraight = 1e-4f;

float BendSpeed(float curvature, const BrakingRules& r) {
  const float denominator = std::abs(curvature) - r.grip * r.downforce;
  if (denominator <= 1e-6f) return r.topSpeed;
  return std::min(r.topSpeed, std::sqrt(r.grip * kGravity / denominator));
}

}  // namespace

std::vector<BrakingCorner> CornersToBrakeFor(const Race::DrivingLine& line, const BrakingRules& rules) {
  const auto& points = line.Points();
  const std::size_t n = points.size();
  const bool closed = line.Closed();
  auto bent = [&](std::size_t i) { return std::abs(points[i].curvature) > kStraight; };
  // Metres from point i to the one after it, round the end of a closed line.
  auto gap = [&](std::size_t i) {
    return i + 1 < n ? points[i + 1].distance - points[i].distance : line.Length() - points[i].distance;
  };

  // The fastest the car can be at each point: limited by the bend it is in and by what it
  // could gain since the bend before. Twice round a closed line, so the first straight
  // starts from the last bend rather than from rest.
  std::vector<float> speed(n, 0);
  float v = 0;
  for (std::size_t pass = 0; pass < (closed ? 2u : 1u); ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      if (pass > 0 || i > 0) {
        const std::size_t before = i > 0 ? i - 1 : n - 1;
        v = std::sqrt(v * v + 2 * rules.acceleration * gap(before));
      }
      v = std::min(v, BendSpeed(points[i].curvature, rules));
      speed[i] = v;
    }

  // Walk the line from the first point of a straight, so no bend is cut in two where a
  // closed line wraps round.
  std::size_t start = 0;
  if (closed) {
    while (start < n && bent(start)) ++start;
    if (start == n) return {};  // a ring: one speed all round, nothing to brake for
    for (std::size_t back = 0; back < n && !bent((start + n - 1) % n); ++back) start = (start + n - 1) % n;
  }
  std::vector<BrakingCorner> corners;
  float straightFrom = points[start].distance;  // where the straight being driven began
  for (std::size_t k = 0; k < n;) {
    const std::size_t i = (start + k) % n;
    if (!bent(i)) {
      ++k;
      continue;
    }
    // A bend from here to its last bent point: the speed at its tightest and its turn there.
    float tightest = BendSpeed(points[i].curvature, rules);
    float turn = points[i].curvature;
    std::size_t end = k;
    for (; end < n && bent((start + end) % n); ++end) {
      const float curvature = points[(start + end) % n].curvature;
      if (BendSpeed(curvature, rules) < tightest) {
        tightest = BendSpeed(curvature, rules);
        turn = curvature;
      }
    }
    // An open line may begin in a bend: nothing arrives there.
    if (k > 0) {
      BrakingCorner corner;
      corner.entry = points[i].distance;
      corner.arrival = speed[(start + k - 1) % n];
      corner.cornerSpeed = tightest;
      corner.approach = corner.entry - straightFrom;
      if (corner.approach < 0) corner.approach += line.Length();
      corner.outside = turn > 0 ? TrackSide::Left : TrackSide::Right;
      if (corner.arrival - corner.cornerSpeed >= rules.bigDrop) corners.push_back(corner);
    }
    if (end < n) straightFrom = points[(start + end) % n].distance;
    k = end;
  }
  std::sort(corners.begin(), corners.end(),
            [](const BrakingCorner& a, const BrakingCorner& b) { return a.entry < b.entry; });
  return corners;
}

std::vector<BrakingBoard> BrakingBoardsFor(const Race::DrivingLine& line, const BrakingRules& rules) {
  std::vector<BrakingBoard> boards;
  for (const BrakingCorner& c : CornersToBrakeFor(line, rules))
    for (int metres : kBrakingBoardMetres) {
      if (static_cast<float>(metres) > c.approach) continue;
      boards.push_back({line.Wrap(c.entry - static_cast<float>(metres)), metres, c.outside});
    }
  std::sort(boards.begin(), boards.end(),
            [](const BrakingBoard& a, const BrakingBoard& b) { return a.distance < b.distance; });
  return boards;
}

}  // namespace Redirar
