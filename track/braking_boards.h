#pragma once
// Braking boards: the 150, 100 and 50 m signs before every bend that a car must enter
// much slower than it arrives. They are worked out from the centre line alone, as a
// driver new to the track would need them: a bend's speed is what the tyres hold round
// its tightest point, the arrival speed what the straight before it lets the car reach
// from the bend before (up to the car's top speed), and a bend whose drop from one to the
// other is big gets its boards, counted back from where the bend begins. The track
// builder places them; the window draws them.
#include <vector>

#include "track/driving_line.h"
#include "track/track_definition.h"

namespace Redirar {

// What the boards assume of the car and of the driver; the defaults are the game's car
// driven with care rather than on the limit.
struct BrakingRules {
  float grip = 1.1f;          // sideways g held through a bend
  float downforce = 0.0027f;  // extra g per (m/s)² of speed
  float acceleration = 6;     // m/s², the average gain from a bend's exit to top speed
  float topSpeed = 85;        // m/s
  float bigDrop = 50 / 3.6f;  // m/s; less is a lift off the throttle, not a stop
};

// A bend worth braking for.
struct BrakingCorner {
  float entry = 0;        // along the line, where the bend begins
  float approach = 0;     // m of straight before it, from the bend before or the line's start
  float arrival = 0;      // m/s, reached on the way in
  float cornerSpeed = 0;  // m/s, held round its tightest point
  TrackSide outside = TrackSide::Left;
};

struct BrakingBoard {
  float distance = 0;  // along the line, where the board stands
  int metres = 0;      // from the board to the bend: 150, 100 or 50
  TrackSide side = TrackSide::Left;  // the outside of the bend, where the car lines up
};

inline constexpr int kBrakingBoardMetres[] = {150, 100, 50};

// The bends of `line` whose speed lies `rules.bigDrop` or more below the arrival speed,
// in line order.
std::vector<BrakingCorner> CornersToBrakeFor(const Race::DrivingLine& line, const BrakingRules& rules = {});

// Their boards, in line order. A board that would stand in the bend before, or before
// the start of an open line, is left out: it would count from the wrong place.
std::vector<BrakingBoard> BrakingBoardsFor(const Race::DrivingLine& line, const BrakingRules& rules = {});

}  // namespace Redirar
