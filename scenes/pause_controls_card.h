#pragma once
// The pause menu's controls card: what each control of the scheme in use is, with the
// keyboard and gamepad beside each other for the desktop's scheme, or the on-screen
// button and the key that holds it for the phone's. It fills itself each time the menu
// shows, so a scheme changed since (in the options, or by a touch) is the one named.
#include <array>

#include "engine/base_behaviour.h"

namespace engine {
class Text;
}

namespace Race {

class ControlsCardBehaviour : public engine::BaseBehaviour {
 public:
  static constexpr std::size_t kRows = 7;
  struct Row {
    engine::Text* action = nullptr;
    engine::Text* first = nullptr;
    engine::Text* second = nullptr;
  };
  ControlsCardBehaviour(engine::Text* firstHeading, engine::Text* secondHeading, std::array<Row, kRows> rows)
      : firstHeading(firstHeading), secondHeading(secondHeading), rows(rows) {}

  engine::Text* firstHeading;
  engine::Text* secondHeading;
  std::array<Row, kRows> rows;

 protected:
  void OnEnable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"firstHeading", firstHeading != nullptr}, {"secondHeading", secondHeading != nullptr}};
  }
};

// Builds the card under `parent` (the pause menu's screen), right of the column of
// buttons 255 units left of the middle, its top level with theirs.
ControlsCardBehaviour& AddControlsCard(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Race
