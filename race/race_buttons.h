#pragma once
// The restart and start buttons of the race screens. Both show the fuel entry fee; the
// fee badge appears once the player has driven the first lap (the first race is free).
// A restart after fuel was spent needs a unit in the tank, otherwise it asks to refuel.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "race/fuel_gauge.h"

namespace engine {
class Text;
}
namespace Redirar {
class Tutorial;
}

namespace Race {

// What both buttons share: the fee shown on creation and the badge's rule.
class FuelFeeButton : public engine::BaseBehaviour {
 public:
  FuelFeeButton(engine::Text* amount, engine::GameObject* cost, const Redirar::Tutorial& tutorial,
                std::function<FuelGauge()> fuel)
      : amount(amount), cost(cost), tutorial_(tutorial), fuel_(std::move(fuel)) {}
  engine::Text* amount;
  engine::GameObject* cost;

 protected:
  void OnCreate() override;
  FuelGauge Gauge() const { return fuel_ ? fuel_() : FuelGauge{}; }
  const Redirar::Tutorial& tutorial_;

 private:
  std::function<FuelGauge()> fuel_;
};

class RestartRaceButton : public FuelFeeButton {
 public:
  using FuelFeeButton::FuelFeeButton;
  void Click();
  engine::EventList<> OnRefuel;
  engine::EventList<> OnRestart;

 protected:
  void OnFrame() override;
};

class StartRaceButton : public FuelFeeButton {
 public:
  using FuelFeeButton::FuelFeeButton;

 protected:
  void OnFrame() override;
};

}  // namespace Race
