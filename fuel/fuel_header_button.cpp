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
  if (amount) knownColor_ = amount->GetColor();
}

void FuelHeaderButtonBehaviour::OnFrame() {
  const FuelState* fuel = FuelState::GetInstance();
  // Until a start-up has read the tank from the server (never, offline) there is no
  // amount to show, only the greyed button.
  if (amount) {
    amount->text = fuel ? "Fuel " + std::to_string(fuel->GetAmount()) + "/" + std::to_string(fuel->GetCapacity()) : "Fuel";
    amount->SetColor(fuel ? knownColor_ : knownColor_.WithAlpha(knownColor_.a * 0.45f));
  }
  if (button) button->SetInteractable(fuel && fuel->IsInitialized() && (!firstLapDone || firstLapDone()));
}

}  // namespace Kestrix
