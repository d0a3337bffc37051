// The braking boards worked out from a centre line sketched as straights and bends.
#include "track/braking_boards.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Redirar {
namespace {

using engine::Vector3;

struct Piece {
  float length;
  float curvature;  // 1/m, positive to the right; 0 for a straight
};

// Sampled about every metre, as the track builder samples its arcs.
Race::DrivingLine Sketch(const std::vector<Piece>& pieces, bool closed) {
  std::vector<Race::LinePoint> points;
  Vector3 at{};
  float yaw = 0, distance = 0;
  for (const Piece& piece : pieces) {
    const int steps = static_cast<int>(std::ceil(piece.length));
    const float step = piece.length / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
      Race::LinePoint p;
      p.position = at;
      p.forward = {std::sin(yaw), 0, std::cos(yaw)};
      p.right = {p.forward.z, 0, -p.forward.x};
      p.distance = distance;
      p.curvature = piece.curvature;
      points.push_back(p);
      at = at + p.forward * step;
      yaw += piece.curvature * step;
      distance += step;
    }
  }
  return Race::DrivingLine(points, closed);
}

constexpr float kPi = 3.14159265f;
const Piece kHairpinRight{kPi * 20, 1 / 20.0f};
const Piece kHairpinLeft{kPi * 20, -1 / 20.0f};

struct Expected {
  float distance;
  int metres;
  TrackSide side;
};

TEST(BrakingBoards, StandBeforeEveryBendThatNeedsAHardStopAndNowhereElse) {
  struct Case {
    const char* line;
    std::vector<Piece> pieces;
    bool closed;
    std::vector<Expected> boards;
  };
  const std::vector<Case> cases{
      {"a long straight into a right-hand hairpin: boards on the left, counted from its start",
       {{600, 0}, kHairpinRight, {100, 0}}, false,
       {{450, 150, TrackSide::Left}, {500, 100, TrackSide::Left}, {550, 50, TrackSide::Left}}},
      {"a left-hand hairpin: boards on the right", {{400, 0}, kHairpinLeft, {50, 0}}, false,
       {{250, 150, TrackSide::Right}, {300, 100, TrackSide::Right}, {350, 50, TrackSide::Right}}},
      {"a gentle kink at the end of a long straight is taken flat out",
       {{800, 0}, {100, 1 / 900.0f}, {300, 0}}, false, {}},
      {"the first bend of an open line, reached from the start, still gets its boards",
       {{200, 0}, kHairpinRight, {50, 0}}, false,
       {{50, 150, TrackSide::Left}, {100, 100, TrackSide::Left}, {150, 50, TrackSide::Left}}},
      // Out of the first hairpin the car gains too much in 80 m for the second one: only
      // the 50 m board fits on the short straight between them.
      {"two hairpins 80 m apart: only the board that fits between them",
       {{500, 0}, kHairpinRight, {80, 0}, kHairpinLeft, {50, 0}}, false,
       {{350, 150, TrackSide::Left}, {400, 100, TrackSide::Left}, {450, 50, TrackSide::Left},
        {500 + kPi * 20 + 30, 50, TrackSide::Right}}},
      // A closed line that begins 60 m before a bend: its boards count back over the line's
      // end, so two stand at the far end of the lap.
      {"a closed stadium starting just before a bend",
       {{60, 0}, kHairpinRight, {600, 0}, kHairpinRight, {540, 0}}, true,
       {{10, 50, TrackSide::Left}, {60 + kPi * 20 + 450, 150, TrackSide::Left},
        {60 + kPi * 20 + 500, 100, TrackSide::Left}, {60 + kPi * 20 + 550, 50, TrackSide::Left},
        {1200 + 2 * kPi * 20 - 90, 150, TrackSide::Left}, {1200 + 2 * kPi * 20 - 40, 100, TrackSide::Left}}},
  };
  for (const Case& c : cases) {
    const std::vector<BrakingBoard> boards = BrakingBoardsFor(Sketch(c.pieces, c.closed));
    ASSERT_EQ(boards.size(), c.boards.size()) << c.line;
    for (std::size_t i = 0; i < boards.size(); ++i) {
      // Sampled every metre, a bend starts within a metre of where it was sketched.
      EXPECT_NEAR(boards[i].distance, c.boards[i].distance, 1.0f) << c.line << ", board " << i;
      EXPECT_EQ(boards[i].metres, c.boards[i].metres) << c.line << ", board " << i;
      EXPECT_EQ(boards[i].side, c.boards[i].side) << c.line << ", board " << i;
    }
  }
}

TEST(BrakingBoards, ABendCountsAsHardByTheDropFromTheArrivalSpeed) {
  // The same hairpin after a short and after a long straight from a slow bend.
  for (const float straight : {15.0f, 400.0f}) {
    const auto corners =
        CornersToBrakeFor(Sketch({{300, 0}, kHairpinRight, {straight, 0}, kHairpinLeft, {50, 0}}, false));
    ASSERT_FALSE(corners.empty());
    const BrakingCorner& first = corners.front();
    EXPECT_GT(first.arrival, first.cornerSpeed + BrakingRules{}.bigDrop);
    EXPECT_NEAR(first.approach, 300, 1.0f);
    // 15 m out of a hairpin the car is still at hairpin speed: nothing to brake for.
    EXPECT_EQ(corners.size(), straight > 100 ? 2u : 1u) << straight << " m between them";
  }
}

}  // namespace
}  // namespace Redirar
