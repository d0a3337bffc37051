#pragma once
// A finished lap as the finish line hands it to everyone who listens: the race time,
// the splits, the collision penalties inside that time and whether it counts. The clock
// stops and fills it before any listener runs, so no listener depends on the order in
// which it subscribed, and it is a copy: what a store later writes over the race's
// record (the server's answer to the upload) cannot change the lap a listener holds.
#include <cstdint>
#include <utility>
#include <vector>

// Position of the split checkpoint and the race time there, in the order they were taken.
using SplitTimes = std::vector<std::pair<std::int32_t, float>>;

// Whole milliseconds as TrackTime rounds them, in the same order: how splits leave the race.
std::vector<std::int64_t> SplitMilliseconds(const SplitTimes& splits);

struct LapResult {
  float raceTime = 0;  // seconds, penalty seconds included
  SplitTimes splits;
  float penalties = 0;       // the collision penalty seconds inside raceTime
  bool isValidTime = true;   // no penalty zone was entered

  std::vector<std::int64_t> SplitMilliseconds() const { return ::SplitMilliseconds(splits); }
};
