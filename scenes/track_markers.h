#pragma once
// What the track builder leaves on the objects the race code looks for. The builder
// only places them; the race components read these to know which checkpoint, lamp or
// zone an object is.
#include <memory>

#include "engine/component.h"
#include "track/track.h"

namespace Redirar {

// On each object tagged "Checkpoint": its place in the lap; the finish has the highest.
class CheckpointMarker : public engine::Component {
 public:
  CheckpointMarker(int position, bool finish, float distance)
      : position(position), finish(finish), distance(distance) {}
  int position;
  bool finish;
  float distance;  // along the centre line, m
};

// On each of the five lamps tagged "StartLight": lamps light in ascending order.
class StartLightMarker : public engine::Component {
 public:
  explicit StartLightMarker(int position) : position(position) {}
  int position;
};

// On each penalty zone's trigger volume (tagged "PenaltyZone").
class PenaltyZoneMarker : public engine::Component {
 public:
  PenaltyZoneMarker(int id, float from, float to) : id(id), from(from), to(to) {}
  int id;
  float from, to;
};

inline constexpr const char* kBrakingBoardTag = "BrakingBoard";

// On each braking board (tagged "BrakingBoard"), which stands on the outside of the
// approach with its face to the oncoming cars: the metres it counts to the bend.
class BrakingBoardMarker : public engine::Component {
 public:
  explicit BrakingBoardMarker(int metres) : metres(metres) {}
  int metres;
};

// On the scene's "Track" object: the whole track, with its render mesh for the windowed game.
class TrackLayout : public engine::Component {
 public:
  explicit TrackLayout(std::shared_ptr<const Track> track) : track(std::move(track)) {}
  std::shared_ptr<const Track> track;
};

}  // namespace Redirar
