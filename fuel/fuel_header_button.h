#pragma once
// The fuel button of the menu header: what the tank holds, and the way to the
// refuelling screen once the player has a tank on the server and has driven the first lap.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Kestrix {

class RefuelScreen;

class FuelHeaderButtonBehaviour : public engine::BaseBehaviour {
 public:
  FuelHeaderButtonBehaviour(engine::Button* button, engine::Text* amount, RefuelScreen* refuel,
                            std::function<bool()> firstLapDone)
      : button(button), amount(amount), refuel(refuel), firstLapDone(std::move(firstLapDone)) {}

  engine::Button* button;
  engine::Text* amount;
  RefuelScreen* refuel;
  std::function<bool()> firstLapDone;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"button", button != nullptr}}; }

 private:
  engine::Color knownColor_ = engine::Color::White();  // the label's colour while the tank is known
};

}  // namespace Kestrix
