/*
 * Keeps the header's fuel label and button in step with the tank by reading the shared state every
 * frame, so a tank replaced at start-up shows without any subscription. A press goes to the refuel
 * screen.
 */
#include "fuel/fuel_header_button.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_state.h"

namespace Kestrix {

void FuelHeaderButtonBehaviour::OnCreate() {
  if (button) button->onClickAdded.Subscribe([this] {
      if (refuel) refuel->OpenRefuel();
    });
}

void FuelHeaderButtonBehaviour::OnFrame() {
  const FuelState* fuel = FuelState::GetInstance();
  if (amount)
    amount->text = fuel ? "Fuel " + std::to_string(fuel->GetAmount()) + "/" + std::to_string(fuel->GetCapacity()) : "Fuel -";
  if (button) button->SetInteractable(fuel && fuel->IsInitialized() && (!firstLapDone || firstLapDone()));
}

}  // namespace Kestrix
