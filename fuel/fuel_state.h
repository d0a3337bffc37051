#pragma once
// The player's fuel tank as this process knows it: the server's amount at start-up,
// changed afterwards only by amounts the server confirmed. One per process, made anew
// from the intro reply at every start-up and never stored.
#include <cstdint>
#include <optional>

#include "engine/event.h"

namespace Kestrix {

class FuelState {
 public:
  // The current instance; nullptr before a start-up made one.
  static FuelState* GetInstance();
  static FuelState& CreateFromServer(bool initialized, std::uint8_t freeFuelAmount, std::uint8_t rewardedFuelAmount,
                                     std::uint8_t amount, std::uint8_t capacity, std::uint16_t freeAfter,
                                     float applicationTime);

  std::uint8_t GetAmount() const { return amount; }
  // Takes the amount as given, above the capacity too (a multiplayer lobby may).
  void SetAmount(std::uint8_t value);
  // Applies a confirmed change; the tank stays within 0 and its capacity.
  void AddAmount(std::int8_t change);
  bool HasAmount(std::uint8_t units) const { return amount >= units; }
  bool HasFreeCapacity(std::uint8_t units) const { return amount + units <= capacity; }
  std::uint8_t GetCapacity() const { return capacity; }
  void SetCapacity(std::uint8_t value) { capacity = value; }
  bool IsInitialized() const { return initialized; }
  void SetInitialized(bool value) { initialized = value; }
  std::uint8_t GetFreeFuelAmount() const { return freeFuelAmount; }
  void SetFreeFuelAmount(std::uint8_t value) { freeFuelAmount = value; }
  std::uint8_t GetRewardedFuelAmount() const { return rewardedFuelAmount; }
  void SetRewardedFuelAmount(std::uint8_t value) { rewardedFuelAmount = value; }
  // What finding a multiplayer room costs, as the server charges it; none from a server
  // that does not say.
  std::optional<std::uint8_t> GetRoomFuelCost() const { return roomFuelCost; }
  void SetRoomFuelCost(std::optional<std::uint8_t> value) { roomFuelCost = value; }

  // `applicationTime`: the real time since launch when the server said `freeAfter`.
  void SetFreeAfter(std::uint16_t seconds, float applicationTime);
  // Seconds until the free canister is ready at real time `now`; negative once it is.
  float GetRemainingCanisterTime(float now) const { return freeAfter - (now - applicationTime); }
  // As above at the running engine's real time.
  float GetRemainingCanisterTime() const;
  bool IsFreeFuelReady() const { return GetRemainingCanisterTime() <= 0; }

  engine::Event<std::uint8_t> OnAmountChange;
  engine::Event<> OnTimerChange;

 private:
  std::uint8_t freeFuelAmount = 0;
  std::uint8_t rewardedFuelAmount = 0;
  std::optional<std::uint8_t> roomFuelCost;
  bool initialized = false;
  std::uint8_t amount = 0;
  std::uint8_t capacity = 10;
  std::uint16_t freeAfter = 0;
  float applicationTime = 0;
};

}  // namespace Kestrix
