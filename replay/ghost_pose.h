#pragma once
// Where a ghost's car is at any moment of its lap, for a viewer that jumps about the
// lap as well as plays it: the two samples either side of the moment, found by halving
// (samples are in race-time order), blended as a shadow car blends them in a race.
#include "engine/math.h"
#include "model/car_data.h"

namespace Replay {

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

// Before the first sample the car stands at its start pose, after the last at its end.
// Throws std::invalid_argument for a ghost without samples.
Pose GhostPose(const CarDataCollection& ghost, float raceTime);

}  // namespace Replay
