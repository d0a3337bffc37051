#pragma once
// The queue that reports burnt fuel to the server, one unit at a time and in the order
// they fell due. Each report is tried at most three times, 3 real seconds apart; a
// "not enough fuel" refusal is the server's final word and ends the unit at once.
// Only a confirmed report changes the local tank, through OnFuelConsumed. The queue is
// process-wide: units due in one scene are still sent after the scene changes.
//
// Per unit: Pending (queued) -> Syncing (sent) -> Synced (confirmed) -> removed; a failure
// goes Delayed -> Pending again, and after the third failure (or that refusal) Canceled ->
// removed. Physics steps drive it, so it rests while the game is paused.
#include <cstdint>
#include <memory>
#include <vector>

#include "api/api.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "engine/singleton.h"
#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_source_list.h"

namespace Kestrix::Fuel {

enum class SyncState : std::int32_t { None = 0, Pending = 1, Syncing = 2, Synced = 3, Delayed = 4, Canceled = 5 };

struct FuelConsumptionSync {
  FuelConsumptionUnit unit;
  SyncState state = SyncState::None;
  std::int32_t attempts = 0;

  void Pending() { state = SyncState::Pending; }
  void Syncing() { state = SyncState::Syncing; }
  void Synced() { state = SyncState::Synced; }
  void Delayed() { state = SyncState::Delayed; }
  void Canceled() { state = SyncState::Canceled; }
  bool IsNone() const { return state == SyncState::None; }
  bool IsPending() const { return state == SyncState::Pending; }
  bool IsSyncing() const { return state == SyncState::Syncing; }
  bool IsSynced() const { return state == SyncState::Synced; }
  bool IsDelayed() const { return state == SyncState::Delayed; }
  bool IsCanceled() const { return state == SyncState::Canceled; }
};

class ServerFuelConsumptionBehaviour : public engine::Singleton<ServerFuelConsumptionBehaviour> {
 public:
  static constexpr float kRetryDelay = 3;  // real seconds between attempts
  static constexpr std::int32_t kMaxAttempts = 3;

  void SyncUnit(FuelConsumptionUnit unit);
  void SetFuelSourceList(const FuelSourceListBehaviour* list) { fuelSourceList = list; }

  std::int32_t Count() const { return count; }
  // The head of the queue; valid while Count() > 0.
  const FuelConsumptionSync& Head() const { return units[0]; }

  engine::Event<std::int8_t> OnFuelConsumed;
  engine::Event<> OnFuelConsumptionFailed;

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;
  void OnPhysicsStep() override;

 private:
  void AddUnitToBuffer(FuelConsumptionSync sync);
  void IncreaseUnitBuffer();
  void RemoveFirstUnitFromBuffer();
  void ConsumeStartupFuel(std::int32_t amount);
  void ConsumeRacingFuel(std::int32_t amount);
  void ConsumeFuel(std::int32_t amount, std::uint32_t source);
  void FuelConsumed(const Redirar::Reply<Redirar::RefuelResponseData>& reply);

  const FuelSourceListBehaviour* fuelSourceList = nullptr;
  FuelSources defaultSources_ = ShippedFuelSources();
  Redirar::Api* server = nullptr;
  std::vector<FuelConsumptionSync> units;
  std::int32_t count = 0;
  float delay = 0;
  // Each reply belongs to the last report sent; a late reply to an earlier one is dropped.
  std::uint64_t sent_ = 0;
  engine::Liveness liveness_;
};

}  // namespace Kestrix::Fuel
