#pragma once
// The first-time hint on the header's fuel button. Shown once the button can be used and
// until the player first presses it; if the free canister is ready at that press, its
// timer is set to a short countdown so the player meets the countdown once.
#include <cstdint>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/scene.h"

class PlayerBehaviour;

namespace engine {
class Button;
}

namespace Redirar {
class TooltipBehaviour;
}

namespace Redirar::Tutorials {

class FuelPopupTutorialBehaviour : public engine::BaseBehaviour {
 public:
  FuelPopupTutorialBehaviour(TooltipBehaviour* tooltip, ::PlayerBehaviour* player, engine::Button* button)
      : tooltip(tooltip), player(player), button(button) {}

  TooltipBehaviour* tooltip;
  ::PlayerBehaviour* player;
  engine::Button* button;
  std::uint16_t tutorialCountdown = 30;

 protected:
  void OnStart() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"tooltip", tooltip != nullptr}, {"player", player != nullptr}, {"button", button != nullptr}};
  }

 private:
  void Clicked();
  engine::EventToken click_ = 0;
};

// Builds the hint under `button` and the behaviour that shows it.
FuelPopupTutorialBehaviour& AddFuelPopupTutorial(engine::Scene& scene, engine::Button& button, ::PlayerBehaviour& player);

}  // namespace Redirar::Tutorials
