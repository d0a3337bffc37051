#pragma once
// The restart and start buttons of the race screens. Both show the fuel entry fee; the
// fee badge appears once the player has driven the first lap (the first race is free).
// A restart after this attempt burnt fuel needs a unit in the tank, otherwise it asks to
// refuel. Without the process's fuel states (no start-up ran: tools, a bare race) racing
// is free.
#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class StateMachine;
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

// The restart key (R, or a gamepad's Back: the input's "Restart" button) presses the
// pause menu's restart button, with its fuel rule, while racing or paused. The first-lap
// tutorial holds the race (racing at a time scale of 0) and takes no restart.
class RestartKeyBehaviour : public engine::BaseBehaviour {
 public:
  RestartKeyBehaviour(RestartRaceButton* button, engine::StateMachine* machine) : button(button), machine(machine) {}
  RestartRaceButton* button;
  engine::StateMachine* machine;

 protected:
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"button", button != nullptr}, {"machine", machine != nullptr}};
  }
};

}  // namespace Race
