/*
 * The fee text is written once at creation, the badges are re-evaluated each frame, and a restart
 * click raises exactly one of two events.
 */
#include "race/race_buttons.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "startup/tutorial.h"

namespace Race {

void FuelFeeButton::OnCreate() {
  if (amount) amount->text = std::to_string(Gauge().entryFeeAmount);
}

void RestartRaceButton::OnFrame() {
  if (cost) cost->SetActive(Gauge().consumedInRace && tutorial_.FirstLap());
}

void RestartRaceButton::Click() {
  const FuelGauge gauge = Gauge();
  // With FirstLap() and consumedInRace both true, 0 units raises OnRefuel and 1 raises OnRestart.
  if (!tutorial_.FirstLap() || !gauge.consumedInRace || gauge.units >= 1) OnRestart.Invoke();
  else OnRefuel.Invoke();
}

void StartRaceButton::OnFrame() {
  if (cost) cost->SetActive(tutorial_.FirstLap());
}

}  // namespace Race
