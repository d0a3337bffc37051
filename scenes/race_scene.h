#pragma once
// Turns a built track scene into a race scene: the race manager ("RaceTimeManager",
// tagged "TimeManager") with the clock, start lights, checkpoint chain and ghost
// recorder; the HUD with its time panels, warnings, pause button, mini map and the hint
// for a car stuck against a barrier; the pause menu with its controls card, the results
// canvas and the false-start popup; the race state machine with the restart key and
// the initializer; and the race components on the objects the track builder marked
// (checkpoints, lamps, penalty zones, the car).
//
// The clock comes first: the checkpoints, the ghost recorder and the penalties are given
// it as they are built. Who listens to the finish, and in what order, does not matter:
// the finish line stops the clock and hands every listener the same lap.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/scene.h"
#include "ghosts/car_data_collector.h"

class RaceRecords;
class TracksList;
class RaceTimeController;
class RaceStartController;
class CheckpointManager;
class FalseStartRestart;
class FalseStartTutorial;
class PenaltyZoneMessage;
class RaceTimesBehaviour;
class RaceTimeBehaviour;
class StuckHint;
namespace engine {
class Canvas;
class Preferences;
class StateMachine;
}  // namespace engine
namespace Tracking {
class Analytics;
}
namespace Redirar {
class Tutorial;
}
namespace Race {
class RaceStateMachineBehaviour;
class PauseMenuBehaviour;
class RaceInterfaceBehaviour;
class InitializerBehaviour;
class RestartRaceButton;
}  // namespace Race

struct RaceSceneOptions {
  std::uint32_t seed = 0;                 // draws the start-light hold
  const TracksList* tracksList = nullptr;  // the catalogue, for the scene's track id
  CarDataCollector::SaveGhost saveGhost;  // where the recorder's ghost is saved
  // The player's tutorial steps and how to save them; without them the player is taken
  // to have seen every tutorial (headless races and tools).
  Redirar::Tutorial* tutorial = nullptr;
  std::function<void()> persist;
  // Builds the control set of the chosen scheme on the HUD; applies the options to the car.
  std::function<void(engine::GameObject& hud)> setupCarControls;
  std::function<void()> applyOptions;
  engine::Event<>* optionsApply = nullptr;  // when the options are applied, applyOptions runs again
  // A false start after the rule was explained restarts the race; the default reloads
  // the scene through the scene loader after an advert.
  std::function<void()> reload;
  // Where the scene's screen and the first-lap milestone are reported and the milestones
  // remembered; nullptr: the process's analytics and the local preferences.
  Tracking::Analytics* analytics = nullptr;
  engine::Preferences* preferences = nullptr;
};

struct RaceScene {
  engine::GameObject* car = nullptr;
  RaceTimeController* clock = nullptr;
  RaceStartController* start = nullptr;
  CheckpointManager* checkpoints = nullptr;
  CarDataCollector* collector = nullptr;
  FalseStartRestart* falseStartRestart = nullptr;
  FalseStartTutorial* falseStartTutorial = nullptr;
  PenaltyZoneMessage* zoneMessage = nullptr;
  StuckHint* stuckHint = nullptr;
  RaceTimesBehaviour* times = nullptr;
  engine::Canvas* hud = nullptr;
  Race::RaceInterfaceBehaviour* raceInterface = nullptr;
  Race::RaceStateMachineBehaviour* raceStateMachine = nullptr;
  engine::StateMachine* machine = nullptr;
  Race::PauseMenuBehaviour* pauseMenu = nullptr;
  Race::RestartRaceButton* restartButton = nullptr;
  // The end of the race joins here: the race manager it lives on, the results canvas
  // the race state machine shows at the end, and the HUD's fourth time panel (set once
  // the HUD has come to life).
  engine::GameObject* manager = nullptr;
  engine::Canvas* endRaceCanvas = nullptr;
  std::shared_ptr<RaceTimeBehaviour*> finishPanel;
  Race::InitializerBehaviour* initializer = nullptr;
};

// `scene` must hold a built track ("Redirar" and the marked objects). Throws
// std::runtime_error naming what the scene lacks.
RaceScene AddRaceToTrackScene(engine::Scene& scene, RaceRecords& records, const RaceSceneOptions& options);
