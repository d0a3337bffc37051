#pragma once
// Adds the end of the race to a race scene: the end-of-race manager beside the race
// clock, the rewards, the player, the fade overlay and the retry popup, the trophy
// splash and the statistics screen on the results canvas.
#include <functional>
#include <string>

#include "scenes/race_scene.h"

namespace Redirar {
class FuelInitializer;
class GamesService;
}  // namespace Redirar
namespace Tracking {
class Analytics;
}
namespace engine {
class Preferences;
}
class RoomState;
class RoomTimeFetcher;
class RoomFinisher;
class EndRaceManager;
class EndRaceInterfaceBehaviour;
class RaceStatsBehaviour;
class RewardsSystemBehaviour;
class SingleplayerSplashScreen;
class PlayerBehaviour;
class TracksListBehaviour;

class RaceBehaviour;

struct EndOfRaceOptions {
  const TracksListBehaviour* tracksList = nullptr;
  RaceBehaviour* raceBehaviour = nullptr;
  Tracking::Analytics* analytics = nullptr;    // nullptr: the process's chosen analytics
  Redirar::GamesService* gamesService = nullptr;  // achievements and score boards; nullptr: none
  Redirar::FuelInitializer* fuelInitializer = nullptr;  // nullptr: no fuel set-up needed
  engine::Preferences* preferences = nullptr;  // the progress milestones; nullptr: the device's
  RoomState* room = nullptr;
  RoomTimeFetcher* roomTimes = nullptr;
  RoomFinisher* roomFinisher = nullptr;
  std::function<void(bool)> setCamera;
  std::function<void()> toMenu;   // default: the main menu after an advert
  std::function<void()> restart;  // default: the scene again after an advert
  // Opens the lap analysis page and calls `closed` when it closes; false when there is
  // nothing to compare the lap with.
  std::function<bool(std::function<void()> closed)> lapAnalysis;
};

struct EndOfRace {
  EndRaceManager* manager = nullptr;
  RewardsSystemBehaviour* rewards = nullptr;
  PlayerBehaviour* player = nullptr;
  EndRaceInterfaceBehaviour* results = nullptr;
  SingleplayerSplashScreen* splash = nullptr;
  RaceStatsBehaviour* stats = nullptr;
};

EndOfRace AddEndOfRace(engine::Scene& scene, RaceScene& race, const EndOfRaceOptions& options);
