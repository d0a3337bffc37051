/*
 * Compares the tank with what the next race or restart needs and opens the refuel popup when it
 * falls short. The fuel and consumption states are looked up at every call, since a start-up makes
 * new ones, and they are only read: passing the gate charges nothing. A missing popup does not
 * change the answer, a refusal is then just silent.
 */
#include "fuel/fuel_gate.h"

#include <cmath>

#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_state.h"
#include "widgets/popups.h"

namespace Kestrix {

namespace {

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  // Only the first occurrence is replaced; a text without the key comes back unchanged.
  if (const auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

}  // namespace

bool FuelGateBehaviour::HasFuelToStart() {
  const FuelState* fuel = FuelState::GetInstance();
  const Fuel::FuelConsumptionState* consumption = Fuel::FuelConsumptionState::GetInstance();
  // Without the server's states (offline) nothing is charged, so nothing is gated.
  if (!fuel || !consumption) return true;
  return fuel->HasAmount(static_cast<std::uint8_t>(consumption->EntryFeeAmount()));
}

bool FuelGateBehaviour::PassToStart() {
  if (firstLapDone && !firstLapDone()) return true;
  if (HasFuelToStart()) return true;
  const Fuel::FuelConsumptionState* consumption = Fuel::FuelConsumptionState::GetInstance();
  OpenRefuelPopup(consumption ? consumption->EntryFeeAmount() : 1);
  return false;
}

bool FuelGateBehaviour::PassToRestart() {
  if (firstLapDone && !firstLapDone()) return true;
  const FuelState* fuel = FuelState::GetInstance();
  const Fuel::FuelConsumptionState* consumption = Fuel::FuelConsumptionState::GetInstance();
  // One unit is enough here, whatever the entry fee: with a fee of 2 and 1 unit left, PassToStart
  // refuses while a restart goes ahead.
  if (!fuel || !consumption || !consumption->FuelConsumed() || fuel->HasAmount(1)) return true;
  OpenRefuelPopup(1);
  return false;
}

void FuelGateBehaviour::OpenRefuelPopup(int units) {
  if (!popup) return;
  const FuelState* fuel = FuelState::GetInstance();
  const std::string text =
      Replace(Replace(kOutOfFuelText, "{0}", std::to_string(units)), "{1}", std::to_string(fuel ? fuel->GetAmount() : 0));
  popup->Open(text, [this] {
    if (refuel) refuel->OpenRefuel();
  }, nullptr);
}

}  // namespace Kestrix
