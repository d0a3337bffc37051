#include "race/race_buttons.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "startup/tutorial.h"

namespace Race {

namespace {
void ShowFee(engine::Text* amount, const std::function<FuelGauge()>& fuel) {
  if (amount && fuel) amount->text = std::to_string(fuel().entryFeeAmount);
}
}  // namespace

void RestartRaceButton::OnCreate() { ShowFee(amount, fuel_); }

void RestartRaceButton::OnFrame() {
  if (cost) cost->SetActive(fuel_ && fuel_().consumedInRace && tutorial_.FirstLap());
}

void RestartRaceButton::Click() {
  const FuelGauge gauge = fuel_ ? fuel_() : FuelGauge{};
  if (!tutorial_.FirstLap() || !gauge.consumedInRace || gauge.units >= 1) OnRestart.Invoke();
  else OnRefuel.Invoke();
}

void StartRaceButton::OnCreate() { ShowFee(amount, fuel_); }

void StartRaceButton::OnFrame() {
  if (cost) cost->SetActive(tutorial_.FirstLap());
}

}  // namespace Race
