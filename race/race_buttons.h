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

class RestartRaceButton : public engine::BaseBehaviour {
 public:
  RestartRaceButton(engine::Text* amount, engine::GameObject* cost, const Redirar::Tutorial& tutorial,
                    std::function<FuelGauge()> fuel)
      : amount(amount), cost(cost), tutorial_(tutorial), fuel_(std::move(fuel)) {}

  void Click();
  engine::EventList<> OnRefuel;
  engine::EventList<> OnRestart;
  engine::Text* amount;
  engine::GameObject* cost;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  const Redirar::Tutorial& tutorial_;
  std::function<FuelGauge()> fuel_;
};

class StartRaceButton : public engine::BaseBehaviour {
 public:
  StartRaceButton(engine::Text* amount, engine::GameObject* cost, const Redirar::Tutorial& tutorial,
                  std::function<FuelGauge()> fuel)
      : amount(amount), cost(cost), tutorial_(tutorial), fuel_(std::move(fuel)) {}
  engine::Text* amount;
  engine::GameObject* cost;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  const Redirar::Tutorial& tutorial_;
  std::function<FuelGauge()> fuel_;
};

}  // namespace Race
