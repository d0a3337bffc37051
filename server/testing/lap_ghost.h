// Ghost files of laps the server accepts, for tests and benchmarks that need a time of
// their choosing on a shipped track: the car runs from the grid to the finish at an even
// speed, one sample per physics step, the last at exactly `ms`, pointing where it goes.
// Laps faster than the car can drive (under about 22 s on track 1) come out as the
// impossible laps they are.
//
// No two laps made in one process take the same line: each one keeps to a lane of its
// own and weaves across it at a rate of its own, as two players' laps never match. So a
// lap the server refuses as a copy is one a test uploaded twice on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/car_data.h"

namespace Redirar::Server::Testing {

struct Lap {
  std::string ghost;                 // the Base64 ghost file
  std::vector<std::int64_t> splits;  // the race clock at each split checkpoint, ms
};

// A lap of `ms` milliseconds on the shipped track with this catalogue id (scene
// "track-" and the id in two digits).
Lap MakeLap(std::int64_t track, std::int64_t ms);
// The ghost of MakeLap alone.
std::string LapGhost(std::int64_t track, std::int64_t ms);

// The lap driven `factor` times as long (below 1: faster), sampled again once per
// physics step: how a forger speeds up a real lap.
CarDataCollection Resampled(const CarDataCollection& lap, float factor);

// The shipped track files.
std::string TracksDirectory();

}  // namespace Redirar::Server::Testing
