/*
 * Turns the fuel state and the player's lap progress into badges and click events. The fee text is
 * written once on creation, while the badges are decided again each frame. The restart key goes
 * through the button's Click, so key and pointer share one fuel rule.
 */
#include "scenes/race_buttons.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_state.h"
#include "model/tutorial.h"

namespace Race {

using Kestrix::FuelState;
using Kestrix::Fuel::FuelConsumptionState;

bool FuelFeeButton::FuelConsumed() {
  const FuelConsumptionState* consumption = FuelConsumptionState::GetInstance();
  return consumption && consumption->FuelConsumed();
}

void FuelFeeButton::OnCreate() {
  const FuelConsumptionState* consumption = FuelConsumptionState::GetInstance();
  if (amount) amount->text = std::to_string(consumption ? consumption->EntryFeeAmount() : 0) + " fuel";
}

void RestartRaceButton::OnFrame() {
  if (cost) cost->SetActive(FuelConsumed() && tutorial_.FirstLap());
}

void RestartRaceButton::Click() {
  const FuelState* fuel = FuelState::GetInstance();
  // Refuelling is asked for only when all four conditions hold; with one unit in the tank, or no
  // fuel state, the click restarts.
  if (tutorial_.FirstLap() && FuelConsumed() && fuel && !fuel->HasAmount(1)) OnRefuel.Invoke();
  else OnRestart.Invoke();
}

void StartRaceButton::OnFrame() {
  if (cost) cost->SetActive(tutorial_.FirstLap());
}

void RestartKeyBehaviour::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  if (!input || !button || !machine || !input->GetButtonDown("Restart")) return;
  const std::string state = machine->CurrentStateName();
  const bool racing = state == "Racing" && engine().time().timeScale > 0;
  // A paused race has a time scale of 0, so it is accepted by its state name instead.
  if (racing || state == "Paused") button->Click();
}

}  // namespace Race
