#pragma once
// Two laps of one track compared point by point along the track, to show a player where
// a lap lost its time against a faster one.
//
// Each ghost sample is projected onto the track's centre line, so a lap driven wide and
// a lap on the kerbs still meet at the same distance. From the projections each lap
// gets the race time at which it first reached every distance, sampled every `step`
// metres from the grid to the finish line; the finish itself is the lap's race time, so
// the last difference is exactly the difference of the race times. Speeds come from
// the same times (distance travelled along the track per second), and the braking
// zones are where that speed falls faster than a car that only lifts off would lose it:
// the ghost holds poses, not pedals.
//
// Corners are the bends of the centre line. Each owns the stretch from halfway along
// the straight before it to halfway along the one after, the first from the end of the
// launch (the first 20 m, where reaction time and grid slot show) and the last to the
// finish, so the corners' losses add up to everything after the launch, and the braking
// into a corner and the exit out of it count for that corner.
#include <vector>

#include "model/car_data.h"

namespace Redirar {

struct Track;

struct BrakingZone {
  float from = 0, to = 0;  // track distance, m
};

// One lap resampled along the track.
struct LapTrace {
  std::vector<float> time;   // s, when the lap first reached each distance
  std::vector<float> speed;  // km/h
  std::vector<BrakingZone> braking;
  float raceTime = 0;
};

struct CornerLoss {
  int number = 0;  // 1 for the first bend after the grid
  float from = 0, to = 0;  // the stretch the corner owns, track distance
  float apex = 0;          // where the bend is tightest
  float timeLost = 0;      // s; negative where the lap gained
};

struct SplitMark {
  int position = 0;  // the checkpoint's position
  float distance = 0;
  float difference = 0;  // s, at the checkpoint
};

struct LapComparison {
  float step = 0;
  // Track distance of each point: from the grid to the finish line, in metres along the
  // centre line from its start (where a track designer places things).
  std::vector<float> distance;
  LapTrace lap, reference;
  std::vector<float> difference;  // lap minus reference, s; positive where the lap lost time
  std::vector<CornerLoss> corners;    // every corner, in lap order
  std::vector<CornerLoss> costliest;  // at most three that lost time, largest loss first
  std::vector<SplitMark> splits;      // the split checkpoints, the finish left out
  float finalDifference = 0;

  // How fast the lap was losing (positive) or gaining time around point i, s per metre.
  float LossRate(std::size_t i) const;
};

// Throws std::invalid_argument, saying why, for a ghost without samples, with a sample
// that is not a finite number, or one that stops short of the finish line.
LapComparison CompareLaps(const CarDataCollection& lap, const CarDataCollection& reference, const Track& track,
                          float step = 2);

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least `v`: the scale
// of every chart of a comparison, in the game and on the web, so both mark the same
// steps.
float NiceCeil(float v);

}  // namespace Redirar
