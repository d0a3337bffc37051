#pragma once
// Burns fuel while the player races: every frame the clock runs (after the first-lap
// tutorial, without a false start or an invalid time, and not while paused) the racing
// time moves the track's consumption on. A unit that falls due is sent to the server's
// queue only when the tank holds it; the local tank changes when the server confirms.
// Solo and multiplayer races in a track scene burn fuel alike.
#include <cstdint>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "fuel/fuel_consumption_state.h"

class RaceTimeController;
class RaceStartController;
class TracksList;
namespace Redirar {
class Tutorial;
}

namespace Kestrix {
class FuelState;
}

namespace Kestrix::Fuel {

class ServerFuelConsumptionBehaviour;

class FuelConsumptionInRace : public engine::BaseBehaviour {
 public:
  // `tutorial` null: every step done.
  FuelConsumptionInRace(const RaceTimeController* raceTime, const RaceStartController* raceStart,
                        const TracksList* tracks, const Redirar::Tutorial* tutorial)
      : raceTime(raceTime), raceStart(raceStart), tracks(tracks), tutorial(tutorial) {}

  const RaceTimeController* raceTime;
  const RaceStartController* raceStart;
  const TracksList* tracks;
  const Redirar::Tutorial* tutorial;

  float NowInSeconds() const { return nowInSeconds; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"raceTime", raceTime != nullptr}, {"raceStart", raceStart != nullptr}, {"tracks", tracks != nullptr}};
  }

 private:
  void Charge(const FuelConsumptionUnit& unit);

  FuelState* fuel = nullptr;
  FuelConsumptionState* consumption = nullptr;
  ServerFuelConsumptionBehaviour* server = nullptr;
  float nowInSeconds = 0;
  std::int32_t now = 0, prev = 0;
  bool onTrack_ = false;
  engine::Subscriptions subscriptions_;
};

// The scenes without a race: leaving the track makes the next race a new attempt.
class FuelConsumptionReset : public engine::BaseBehaviour {
 protected:
  void OnStart() override {
    if (FuelConsumptionState* consumption = FuelConsumptionState::GetInstance()) consumption->NonTrackScene();
  }
};

}  // namespace Kestrix::Fuel
