/*
 * Turns racing time into fuel charges. Each attempt is opened by CurrentTrack; CurrentTimeToTick
 * then adds the clock's progress and returns the ticks reached, and the caller reports each newly
 * passed tick through FuelUnitConsumed. Charges leave only through OnFuelUnit.
 */
#include "fuel/fuel_consumption_state.h"

#include <cmath>
#include <memory>

namespace Kestrix::Fuel {

namespace {
std::unique_ptr<FuelConsumptionState> current;
}  // namespace

FuelConsumptionState* FuelConsumptionState::GetInstance() { return current.get(); }

FuelConsumptionState& FuelConsumptionState::CreateFromServer(std::int32_t entryFeeAmount,
                                                             float consumptionRatePerMinute) {
  auto state = std::make_unique<FuelConsumptionState>();
  state->entryFeeAmount = entryFeeAmount;
  state->consumptionRatePerMinute = consumptionRatePerMinute;
  current = std::move(state);
  return *current;
}

void FuelConsumptionState::CurrentTrack(std::uint32_t trackId) {
  if (trackId == currentTrack) {
    // Time carries over between attempts on one track: at rate 1, attempts of 40 s and 40 s reach
    // 80 s, tick 2, in the second, so the third owes a unit.
    payForRestart = fuelConsumed;
    fuelConsumed = false;
  } else {
    fuelConsumed = false;
    consumedAmount = 0;
    totalTimeOnTrack = 0;
    currentTrack = trackId;
    payForRestart = false;
  }
  timeOnTrack = 0;
}

std::int32_t FuelConsumptionState::GetConsumptionTick() const {
  // Rounding up makes the first running frame tick 1, which brings the entry fee at once.
  return static_cast<std::int32_t>(std::ceil(totalTimeOnTrack / 60.0f * consumptionRatePerMinute));
}

std::int32_t FuelConsumptionState::CurrentTimeToTick(float nowInSeconds) {
  totalTimeOnTrack += nowInSeconds - timeOnTrack;
  timeOnTrack = nowInSeconds;
  return GetConsumptionTick();
}

void FuelConsumptionState::FuelUnitConsumed() {
  if (consumedAmount == 0) {
    consumedAmount = entryFeeAmount;
    OnFuelUnit.Invoke(FuelConsumptionUnit{entryFeeAmount, true});
    return;
  }
  fuelConsumed = true;
  consumedAmount += 1;
}

void FuelConsumptionState::RestartPayment() {
  if (!payForRestart) return;
  // Cleared before the event, so calling this every frame charges once.
  payForRestart = false;
  OnFuelUnit.Invoke(FuelConsumptionUnit{1, false});
}

}  // namespace Kestrix::Fuel
