// Ghost files of laps the server accepts, for tests and benchmarks that need a time of
// their choosing on a shipped track: the car runs the centre line from the grid to the
// finish at an even speed, one sample per physics step, the last at exactly `ms`.
// Laps faster than the car can drive (under about 22 s on track 1) come out as the
// impossible laps they are.
#pragma once

#include <cstdint>
#include <string>

namespace Redirar::Server::Testing {

// The Base64 ghost file of a lap of `ms` milliseconds on the shipped track with this
// catalogue id (scene "track-" and the id in two digits).
std::string LapGhost(std::int64_t track, std::int64_t ms);

// The shipped track files.
std::string TracksDirectory();

}  // namespace Redirar::Server::Testing
