// Whether a recorded lap asks no more of the car than the car can give (see
// rules/car_limits.h for where the limits come from).
//
// Speeds and accelerations come from the samples' places, one physics step apart, over a
// few steps so that the micrometre rounding of the ghost format does not show. A real
// car breaks a limit for an instant when it meets a barrier or lands from a kerb; a lap
// is refused only when a limit is broken for longer than kLimitWindow. Gravity is taken
// out of the forward acceleration, so running downhill is not counted as the engine's
// work. Beyond the engine's own acceleration only the boost takes the car, and only for
// the boost's seconds in a race.
#pragma once

#include <optional>
#include <string>

#include "model/car_data.h"
#include "rules/car_limits.h"

namespace Redirar::Server::Domain {

inline constexpr float kLimitWindow = 0.3f;  // seconds a limit may be broken in a row
inline constexpr float kWalkingPace = 2.0f;  // m/s; slower than this the car may point anywhere
inline constexpr float kHeadingSlack = 60.0f;  // degrees between the car's nose and its travel
inline constexpr float kRotationSlack = 0.01f;  // how far a rotation's length may be from 1

// nullopt when every sample's rotation is a turn, the car points where it travels and no
// limit is broken for longer than kLimitWindow; else the limit and the time in the lap.
std::optional<std::string> CheckAgainstCar(const Rules::CarLimits& limits, const CarDataCollection& lap);

}  // namespace Redirar::Server::Domain
