/*
 * Turns racing time into fuel charges. OnFrame advances the consumption while the race clock runs;
 * units announced through OnFuelUnit reach Charge, which queues them on the server object, and
 * OnFuelConsumed then changes the local tank. OnCreate must find the shared objects first, since
 * OnEnable subscribes to them.
 */
#include "fuel/fuel_consumption_in_race.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "fuel/fuel_state.h"
#include "fuel/server_fuel_consumption.h"
#include "progress/track_catalogue.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "model/tutorial.h"

namespace Kestrix::Fuel {

void FuelConsumptionInRace::OnCreate() {
  fuel = FuelState::GetInstance();
  consumption = FuelConsumptionState::GetInstance();
  // Without a start-up there is no tank to burn (tools, a headless race).
  if (fuel && consumption) server = &ServerFuelConsumptionBehaviour::GetInstance();
}

void FuelConsumptionInRace::OnStart() {
  if (!consumption || !tracks) return;
  try {
    // A throw here leaves onTrack_ false, so OnFrame does nothing.
    consumption->CurrentTrack(static_cast<std::uint32_t>(tracks->getTrackByScene(gameObject().scene().Name()).id));
    onTrack_ = true;
  } catch (const std::exception& e) {
    spdlog::warn("Fuel: {}; this scene burns no fuel", e.what());
  }
  // Ticks reached in earlier attempts on this track are already handled, so counting starts after
  // them: at one tick per minute, 61 s make tick 2, and the next due is the third.
  prev = consumption->GetConsumptionTick();
}

void FuelConsumptionInRace::OnEnable() {
  if (!consumption || !server) return;
  subscriptions_.Add(consumption->OnFuelUnit, [this](FuelConsumptionUnit unit) { Charge(unit); });
  subscriptions_.Add(server->OnFuelConsumed, [this](std::int8_t applied) {
    if (fuel) fuel->AddAmount(applied);
  });
}

void FuelConsumptionInRace::OnDisable() { subscriptions_.Clear(); }

void FuelConsumptionInRace::OnFrame() {
  if (!onTrack_ || !raceTime || !raceStart) return;
  if (tutorial && !tutorial->FirstLap()) return;
  if (!raceTime->IsTimeRunning() || raceStart->FalseStart() || raceTime->FalseTime()) return;
  nowInSeconds += engine().time().deltaTime;
  consumption->RestartPayment();
  now = consumption->CurrentTimeToTick(nowInSeconds);
  // One long frame can pass several ticks; each is consumed singly.
  for (std::int32_t i = prev; i < now; ++i) consumption->FuelUnitConsumed();
  prev = now;
}

void FuelConsumptionInRace::Charge(const FuelConsumptionUnit& unit) {
  // The gates keep an empty tank off the track; a unit it cannot pay is not charged.
  if (!fuel->HasAmount(static_cast<std::uint8_t>(unit.amount))) return;
  server->SyncUnit(unit);
}

}  // namespace Kestrix::Fuel
