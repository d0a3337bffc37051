#pragma once
// A headless lap: the track scene in an engine of its own, the autopilot at the wheel,
// run at a fixed 0.02 s frame as fast as the CPU allows until the finish line or a
// time limit. It watches what the race would care about: the checkpoints in order,
// contacts that cost time, penalty zones entered.
#include <memory>
#include <vector>

#include "car/autopilot.h"
#include "track/track.h"

namespace Redirar {

struct LapResult {
  bool finished = false;
  float time = 0;             // s from pulling away to the finish line (or to the limit)
  std::vector<float> splits;  // s at each split checkpoint passed in order
  int costlyContactSteps = 0;  // physics steps touching "Track" or "Pneu_barrier"
  int penaltyZoneEntries = 0;
  float topSpeed = 0;  // m/s
  long physicsSteps = 0;
};

// The autopilot's detour through penalty zone `zoneId` (throws std::out_of_range for an unknown id).
Race::Detour CutThrough(const Track& track, int zoneId);
// A detour leaning on the barrier of `side` between two distances, slowly.
Race::Detour ScrapeAlong(const Track& track, float from, float to, TrackSide side);

LapResult DriveLap(std::shared_ptr<const Track> track, Race::AutopilotOptions options, float timeLimit = 400);

}  // namespace Redirar
