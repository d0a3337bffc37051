#pragma once
// The game's track scenes: each shipped track built, made into a race, and given what
// the game adds around a race — the catalogue, the player's stored records and ghosts
// through the local object store, the shadow cars of the ghost setting, and the control
// set of the chosen scheme. The windowed game, the headless race and the trophy tools
// all race through these.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "car/autopilot.h"
#include "scenes/race_scene.h"
#include "track/track.h"

namespace Tracking {
class Analytics;
}
namespace engine {
class Preferences;
}
class RoomState;
class RoomTimeFetcher;
class RoomFinisher;

namespace Redirar {

class FuelInitializer;
class GamesService;

struct RaceScenesOptions {
  // Only this track (its name or scene name) is built and registered; empty: every one.
  std::string track;
  // Fixes the start-light hold of the first race (later races draw the next seeds).
  std::optional<std::uint32_t> seed;
  bool shadows = true;    // shadow cars of the ghost setting and the next trophy
  bool controls = true;   // the on-screen control set of the options' scheme
  // The player's tutorial steps (the false-start explanation, the first-lap tutorial)
  // come from the stored profile when set; otherwise `tutorial` and `persist` stand
  // in, and without those every step counts as done (runs nobody watches: the
  // autopilot, the tools).
  bool storedTutorial = false;
  Tutorial* tutorial = nullptr;
  std::function<void()> persist;
  std::function<void()> reload;  // replaces the false-start restart when set
  // When set, the autopilot drives each race with what this returns for the track; it
  // waits on the grid and pulls away when the lights go out.
  std::function<Race::AutopilotOptions(const Track&)> autopilot;
  // The end of the race: analytics (nullptr: the development log), achievements, the
  // new player's fuel, the milestones' preferences, the multiplayer room (none: solo
  // only) and the camera switch at the end; all outlive the scenes.
  Tracking::Analytics* analytics = nullptr;
  GamesService* gamesService = nullptr;
  FuelInitializer* fuelInitializer = nullptr;
  engine::Preferences* preferences = nullptr;
  RoomState* room = nullptr;
  RoomTimeFetcher* roomTimes = nullptr;
  RoomFinisher* roomFinisher = nullptr;
  std::function<void(bool)> setCamera;
  std::function<void()> toMenu;   // leaving the results; default: the main menu
  // Called with each race scene as it is built, before it comes to life (the autopilot,
  // the camera).
  std::function<void(engine::Scene&, RaceScene&, const Track&)> customize;
};

// Registers a race scene for every track in content/tracks (or the one of
// options.track); a bad track file is logged and left out. The local object store (GameSettings) serves as the race's records.
std::vector<std::shared_ptr<const Track>> RegisterRaceScenes(engine::Engine& engine, RaceScenesOptions options);

}  // namespace Redirar
