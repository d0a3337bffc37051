/*
 * Holds the one tank of the process and tells listeners when its amount or canister timer is set.
 * The wait for a canister is not counted down: it is worked out on demand from the server's
 * seconds and the time they were received.
 */
#include "fuel/fuel_state.h"

#include <algorithm>
#include <memory>

#include "engine/engine.h"

namespace Kestrix {

namespace {
std::unique_ptr<FuelState> current;
}  // namespace

FuelState* FuelState::GetInstance() { return current.get(); }

FuelState& FuelState::CreateFromServer(bool initialized, std::uint8_t freeFuelAmount, std::uint8_t rewardedFuelAmount,
                                       std::uint8_t amount, std::uint8_t capacity, std::uint16_t freeAfter,
                                       float applicationTime) {
  auto state = std::make_unique<FuelState>();
  state->initialized = initialized;
  state->freeFuelAmount = freeFuelAmount;
  state->rewardedFuelAmount = rewardedFuelAmount;
  state->SetAmount(amount);
  state->capacity = capacity;
  state->freeAfter = freeAfter;
  state->applicationTime = applicationTime;
  state->OnTimerChange.Invoke();
  current = std::move(state);
  return *current;
}

void FuelState::SetAmount(std::uint8_t value) {
  amount = value;
  OnAmountChange.Invoke(amount);
}

void FuelState::AddAmount(std::int8_t change) {
  // A tank filled above its capacity (a lobby's amount) reads back as it was stored.
  const int next = std::clamp(static_cast<int>(static_cast<std::int8_t>(amount)) + change, 0, static_cast<int>(capacity));
  amount = static_cast<std::uint8_t>(next);
  OnAmountChange.Invoke(amount);
}

void FuelState::SetFreeAfter(std::uint16_t seconds, float at) {
  // Both values change together: 100 s received at time 5 leave 50 s at time 55.
  freeAfter = seconds;
  applicationTime = at;
  OnTimerChange.Invoke();
}

float FuelState::GetRemainingCanisterTime() const {
  const engine::Engine* engine = engine::Engine::Current();
  // Without an engine no time counts as passed, so the full wait is returned.
  return GetRemainingCanisterTime(engine ? static_cast<float>(engine->time().realtimeSinceStartup) : applicationTime);
}

}  // namespace Kestrix
