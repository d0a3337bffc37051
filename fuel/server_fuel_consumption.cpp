/*
 * Sends queued fuel units from the physics step and settles each one from its reply. SyncUnit
 * appends to units, OnPhysicsStep acts on units[0] alone, and FuelConsumed only marks that head; a
 * later step removes it or times its retry. A failing head therefore holds back the units behind
 * it.
 */
#include "fuel/server_fuel_consumption.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "api/fuel_records.h"
#include "engine/engine.h"

namespace Kestrix::Fuel {

void ServerFuelConsumptionBehaviour::OnSingletonCreate() {
  server = &Redirar::Api::GetInstance();
  units.resize(1);
}

void ServerFuelConsumptionBehaviour::OnSingletonDestroy() { liveness_.End(); }

void ServerFuelConsumptionBehaviour::SyncUnit(FuelConsumptionUnit unit) {
  FuelConsumptionSync sync;
  sync.unit = unit;
  AddUnitToBuffer(sync);
  // AddUnitToBuffer stores the entry as None, which OnPhysicsStep passes over; left so, it would
  // block the queue on reaching the head.
  units[count - 1].Pending();
}

void ServerFuelConsumptionBehaviour::AddUnitToBuffer(FuelConsumptionSync sync) {
  if (count == static_cast<std::int32_t>(units.size())) IncreaseUnitBuffer();
  units[count++] = sync;
}

// units.size() is the capacity and count the live entries. It grows 1, 2, 4; the floor of 1 covers
// an empty vector, where doubling 0 adds no slot.
void ServerFuelConsumptionBehaviour::IncreaseUnitBuffer() { units.resize(std::max<std::size_t>(1, units.size() * 2)); }

void ServerFuelConsumptionBehaviour::RemoveFirstUnitFromBuffer() {
  if (count == 0) return;
  std::move(units.begin() + 1, units.begin() + count, units.begin());
  units[--count] = FuelConsumptionSync{};
}

void ServerFuelConsumptionBehaviour::OnPhysicsStep() {
  if (count == 0) return;
  FuelConsumptionSync& head = units[0];
  switch (head.state) {
    case SyncState::Pending:
      // Set before sending, since FuelConsumed drops a reply when the head is not Syncing.
      head.Syncing();
      if (head.unit.isEntryFee) ConsumeStartupFuel(head.unit.amount);
      else ConsumeRacingFuel(head.unit.amount);
      break;
    case SyncState::Synced:
    case SyncState::Canceled:
      RemoveFirstUnitFromBuffer();
      break;
    case SyncState::Delayed:
      // Physics steps come at the fixed step of unpaused time, which runs with real time.
      delay += engine().time().fixedDeltaTime;
      if (delay > kRetryDelay) head.Pending();
      break;
    case SyncState::None:
    case SyncState::Syncing:
      break;
  }
}

void ServerFuelConsumptionBehaviour::ConsumeStartupFuel(std::int32_t amount) {
  ConsumeFuel(amount, (fuelSourceList ? fuelSourceList->sources : defaultSources_).raceStartup);
}

void ServerFuelConsumptionBehaviour::ConsumeRacingFuel(std::int32_t amount) {
  ConsumeFuel(amount, (fuelSourceList ? fuelSourceList->sources : defaultSources_).raceDuration);
}

void ServerFuelConsumptionBehaviour::ConsumeFuel(std::int32_t amount, std::uint32_t source) {
  const std::uint64_t ticket = ++sent_;
  // Burnt fuel goes out negated: an amount of 2 is sent as -2.
  server->Fuel(-amount, source, liveness_.Guard([this, ticket](const auto& reply) {
    if (ticket == sent_) FuelConsumed(reply);
  }));
}

void ServerFuelConsumptionBehaviour::FuelConsumed(const Redirar::Reply<Redirar::RefuelResponseData>& reply) {
  if (count == 0 || !units[0].IsSyncing()) return;
  FuelConsumptionSync& head = units[0];
  if (reply.ok()) {
    head.Synced();
    // Invoked last: a handler that calls SyncUnit may reallocate units and leave head dangling.
    OnFuelConsumed.Invoke(reply->fuel.amount);
    return;
  }
  spdlog::warn("Fuel report failed ({}): {}", reply.code, reply.reason.substr(0, 200));
  ++head.attempts;
  // The server refused the fuel the tank does not hold: asking again cannot change that.
  if (reply.refusal == Redirar::Refusal::NotEnoughFuel || head.attempts >= kMaxAttempts) {
    head.Canceled();
  } else {
    delay = 0;
    head.Delayed();
  }
  // Raised on each failed attempt, including those that will be retried.
  OnFuelConsumptionFailed.Invoke();
}

}  // namespace Kestrix::Fuel
