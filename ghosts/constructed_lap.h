#pragma once
// Laps for the comparison's tests, built along a track's centre line with a known speed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "model/car_data.h"
#include "track/track.h"
#include "scenes/track_scene.h"

namespace Redirar {

inline std::shared_ptr<const Track> Oval() { return LoadTrack(DefaultTracksFolder() / "track-01.json"); }

// A lap built along the centre line: 60 m/s on the straights, 30 m/s in the bends, the
// last sample on the finish line, `lateral` metres right of the line, the clock `delay`
// seconds behind the car, and the speed scaled by `slow(distance)`.
inline CarDataCollection ConstructedLap(const Track& track, float lateral = 0, float delay = 0,
                                 const std::function<float(float)>& slow = {}) {
  const Race::DrivingLine& line = track.line;
  auto at = [&](float s) {
    const Race::LinePoint p = line.At(line.Wrap(s));
    return p.position + p.right * lateral;
  };
  CarDataCollection ghost;
  const float grid = track.definition.gridDistance, finish = track.checkpointDistances.back();
  ghost.startPosition.SetPosition(at(grid));
  ghost.startPosition.SetRotation(engine::Quaternion::Identity());
  // A sample every metre, the time summed in doubles, so two laps that differ in one
  // stretch only have exactly the same times everywhere else.
  double s = grid, t = 0;
  while (s < finish) {
    const double step = std::min(1.0, finish - s);
    const auto middle = static_cast<float>(s + step / 2);
    const double speed = (std::abs(line.At(line.Wrap(middle)).curvature) > 1.0f / 600 ? 30.0 : 60.0) *
                         (slow ? slow(middle) : 1.0f);
    s += step;
    t += step / speed;
    CarData sample;
    sample.raceTime = static_cast<float>(t) + delay;
    sample.SetPosition(at(static_cast<float>(s)));
    sample.SetRotation(engine::Quaternion::Identity());
    ghost.AddData(sample);
  }
  return ghost;
}


// The second bend's own arc on the oval, where the centre line is curved.
inline std::pair<float, float> SecondArc(const Track& track) {
  const Race::DrivingLine& line = track.line;
  int bends = 0;
  bool inBend = false;
  float from = 0;
  for (float s = track.definition.gridDistance; s < track.checkpointDistances.back(); s += 1) {
    const bool curved = std::abs(line.At(line.Wrap(s)).curvature) > 1.0f / 600;
    if (curved && !inBend) ++bends, from = s;
    if (!curved && inBend && bends == 2) return {from, s - 1};
    inBend = curved;
  }
  return {0, 0};
}

}  // namespace Redirar
