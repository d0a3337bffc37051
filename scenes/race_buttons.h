#pragma once
// The restart and start buttons of the race screens. Both show the fuel entry fee; the
// fee badge appears once the player has driven the first lap (the first race is free).
// A restart after this attempt burnt fuel needs a unit in the tank, otherwise it asks to
// refuel. Without the process's fuel states (no start-up ran: tools, a bare race) racing
// is free.
#include "engine/base_behaviour.h"
#include "engine/event.h"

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
  FuelFeeButton(engine::Text* amount, engine::GameObject* cost, const Redirar::Tutorial& tutorial)
      : amount(amount), cost(cost), tutorial_(tutorial) {}
  engine::Text* amount;
  engine::GameObject* cost;

 protected:
  void OnCreate() override;
  // The attempt under way passed a consumption tick after its entry fee.
  static bool FuelConsumed();
  const Redirar::Tutorial& tutorial_;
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
