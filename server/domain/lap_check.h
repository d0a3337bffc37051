// Whether a recorded lap could have been driven on its track by the game's car.
//
// The game records one sample of the car per physics step (0.02 s), stamped with the
// race clock, from lights out to the finish. A recording that is real therefore:
//   - starts on the grid;
//   - never moves the car further in one step than its top speed allows;
//   - stays between the barriers and passes every split checkpoint and then the
//     finish, in order, as the race's own trigger volumes would see it;
//   - has a race clock that never runs behind its physics steps (the clock only
//     gains on them, by collision penalties, which add whole seconds), so the claimed
//     time cannot be shorter than its samples took to record.
// The bounds leave room for what a real race does: a long frame holds the clock back
// for up to that frame, and the car's body reaches a gate a little after its nose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/car_data.h"
#include "track/track.h"

namespace Redirar::Server::Domain {

inline constexpr float kPhysicsStep = 0.02f;
// The car's gearing tops out near 100 m/s at the rev limit; boost and a downhill run
// add a little. Far below what a forged lap needs to gain anything.
inline constexpr float kTopSpeed = 130.0f;  // m/s

// nullopt for a plausible lap ending at `time_ms`; else what is wrong with it. With
// `crossings`, also the race time at which the car's centre passed each gate, the
// finish last, between the two samples either side of it.
std::optional<std::string> CheckLap(const ::Redirar::Track& track, const CarDataCollection& lap, std::int64_t time_ms,
                                    std::vector<float>* crossings = nullptr);

}  // namespace Redirar::Server::Domain
