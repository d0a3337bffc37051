/*
 * Checks the driving line's distances, signed offsets and wrapping on shapes simple enough to work
 * out by hand. Circle gives a line that starts at the origin heading along +z; the hairpin is an
 * open line whose two legs lie so close together that a hint is needed to tell them apart.
 */
#include "track/driving_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Race {
namespace {

using engine::Vector3;

// A clockwise circle seen from above (a right-hand bend all the way), sampled every ~1 m.
DrivingLine Circle(float radius, bool closed = true) {
  std::vector<LinePoint> points;
  const int n = static_cast<int>(2 * engine::kPi * radius);
  for (int i = 0; i < n; ++i) {
    const float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(n);
    LinePoint p;
    p.position = {radius - radius * std::cos(a), 0, radius * std::sin(a)};
    p.forward = Vector3{std::sin(a), 0, std::cos(a)};
    p.right = Vector3{p.forward.z, 0, -p.forward.x};
    // Distances add up chords rather than arcs, so the length comes out slightly under the
    // circumference, within the 0.5 m the test allows.
    p.distance = i == 0 ? 0 : points.back().distance + Vector3::Distance(points.back().position, p.position);
    p.curvature = 1 / radius;
    points.push_back(p);
  }
  return DrivingLine(points, closed);
}

TEST(DrivingLine, ProjectsWithSignedLateralAndWrapsOnAClosedLine) {
  const DrivingLine line = Circle(50);
  EXPECT_NEAR(line.Length(), 2 * engine::kPi * 50, 0.5f);
  // Inside a right-hand circle is to the right.
  auto inside = line.Project({3, 0, 0});
  EXPECT_NEAR(inside.distance, 0.0f, 0.5f);
  EXPECT_NEAR(inside.lateral, 3.0f, 0.05f);
  auto outside = line.Project({-2, 0, 0.5f});
  EXPECT_NEAR(outside.lateral, -2.0f, 0.1f);
  EXPECT_NEAR(line.Wrap(line.Length() + 10), 10.0f, 1e-3f);
  EXPECT_NEAR(line.Wrap(-10), line.Length() - 10, 1e-3f);
  // Half a lap from the origin is the opposite side of the circle, at x = 2 * 50.
  EXPECT_NEAR(line.At(line.Length() * 0.5f).position.x, 100.0f, 0.1f);
}

TEST(DrivingLine, HintKeepsTheProjectionOnItsOwnStretch) {
  // A hairpin: two parallel legs 6 m apart.
  std::vector<LinePoint> points;
  for (int i = 0; i <= 100; ++i) points.push_back({{0, 0, float(i)}, {0, 0, 1}, {1, 0, 0}, float(i), 0, 2});
  for (int i = 0; i <= 100; ++i)
    points.push_back({{6, 0, 100 - float(i)}, {0, 0, -1}, {-1, 0, 0}, 106 + float(i), 0, 2});
  const DrivingLine line(points, false);
  const Vector3 between{2.9f, 0, 50};
  EXPECT_NEAR(line.Project(between).distance, 50.0f, 0.5f);
  // The point is 2.9 m from the first leg and 3.1 m from the second; searching only from 120 to
  // 180 m finds the second, at 106 + 50.
  EXPECT_NEAR(line.Project(between, 150, 30).distance, 156.0f, 0.5f);
  EXPECT_NEAR(line.Wrap(500), 206.0f, 1e-3f) << "an open line clamps";
}

}  // namespace
}  // namespace Race
