#pragma once
// Turns a built track scene into a race: the race manager ("RaceTimeManager", tagged
// "TimeManager") with the clock, start lights, checkpoint chain and ghost recorder; the
// HUD's time panels and warnings; and the race components on the objects the track
// builder marked (checkpoints, lamps, penalty zones, the car).
//
// The manager is created before anything else that listens to the finish, so the clock
// stores the race time before the end of the race reads it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene.h"
#include "ghosts/car_data_collector.h"

class RaceRecords;
class RaceTimeController;
class RaceStartController;
class CheckpointManager;
class FalseStartRestart;
class PenaltyZoneMessage;
class RaceTimesBehaviour;
namespace engine {
class Canvas;
}

struct RaceSceneOptions {
  std::uint32_t seed = 0;                    // draws the start-light hold
  std::function<void()> reload;              // restarts the race after a false start
  CarDataCollector::SaveGhost saveGhost;     // where the recorder's ghost is saved
};

struct RaceScene {
  engine::GameObject* car = nullptr;
  RaceTimeController* clock = nullptr;
  RaceStartController* start = nullptr;
  CheckpointManager* checkpoints = nullptr;
  CarDataCollector* collector = nullptr;
  FalseStartRestart* falseStartRestart = nullptr;
  PenaltyZoneMessage* zoneMessage = nullptr;
  RaceTimesBehaviour* times = nullptr;
  engine::Canvas* hud = nullptr;
};

// `scene` must hold a built track ("Redirar" and the marked objects). Throws
// std::runtime_error naming what the scene lacks.
RaceScene AddRaceToTrackScene(engine::Scene& scene, RaceRecords& records, const RaceSceneOptions& options);
