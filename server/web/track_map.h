// A track drawn from above as SVG, from the same track file the game builds its scene
// from: grass, run-off gravel, the road with its kerbs, penalty zones, the split lines
// and the finish, and on top of it the line a ghost drove, coloured by its speed. The
// road is drawn once per track; only the ghost's line is drawn per record.
//
// World x runs to the right of the map and world z up it (the game's axes seen from
// above), so the map is not mirrored against what a player sees on the track. A road
// a few metres wide would be a hairline on a map of a whole circuit, so everything
// across the road (its width, run-off, kerbs, and where the lap ran on it) is drawn
// `LateralScale` times wider than it is; distances along the road are true.
#pragma once

#include <string>
#include <vector>

#include "model/car_data.h"
#include "track/track.h"

namespace Redirar::Server::Web {

class TrackMap {
 public:
  explicit TrackMap(const Redirar::Track& track);

  // The whole map; `record` may be null (no record lap yet). `label` is the picture's
  // accessible name, plain text (it is escaped here).
  std::string Svg(const CarDataCollection* record, const std::string& label) const;
  // The map with two laps on it, each line in its own colour (the comparison's charts
  // use the same two).
  std::string PairSvg(const CarDataCollection& lap, const CarDataCollection& reference,
                      const std::string& label) const;
  static constexpr const char* kLapColour = "#f472b6";
  static constexpr const char* kReferenceColour = "#38bdf8";
  // A small outline of the road alone, for the track list.
  std::string Thumbnail(const std::string& label) const;

  // Speeds at the two ends of the record line's colour ramp, km/h; both 0 without a record.
  struct SpeedRange {
    int slow = 0, fast = 0;
  };
  SpeedRange RangeOf(const CarDataCollection& record) const;
  float LateralScale() const { return scale_; }

 private:
  std::string ViewBox() const;
  // The picture up to and with the road, for a lap's line to go on.
  std::string Open(const std::string& label) const;

  Race::DrivingLine line_;
  float scale_ = 1;
  float minX_ = 0, minY_ = 0, width_ = 1, height_ = 1;
  std::string road_;   // every layer under the ghost's line
  std::string marks_;  // the splits, the finish and the way round, over it
  std::string outline_;
};

}  // namespace Redirar::Server::Web
