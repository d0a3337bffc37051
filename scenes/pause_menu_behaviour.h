#pragma once
// The pause menu: showing it stops game time (the clock, the lights, everything on game
// time) and hiding it lets it run again. Its buttons resume, restart, quit to the menu
// or open the leaderboards.
#include "engine/base_behaviour.h"

namespace engine {
class Canvas;
}

namespace Race {

class RaceStateMachineBehaviour;

class PauseMenuBehaviour : public engine::BaseBehaviour {
 public:
  PauseMenuBehaviour(engine::Canvas* canvas, engine::GameObject* menuScreen)
      : canvas(canvas), menuScreen(menuScreen) {}

  void ShowPauseMenu();
  void HidePauseMenu();
  void TogglePauseMenu(bool show);
  void Leaderboards();
  void RestartRace();
  void QuitRace();
  void QuitGame();

  RaceStateMachineBehaviour* machine = nullptr;  // set by the state machine on its start
  bool multiplayer = false;                      // the room state reports a loaded track
  engine::Canvas* canvas;
  engine::GameObject* menuScreen;

 protected:
  void OnStart() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"canvas", canvas != nullptr}, {"menuScreen", menuScreen != nullptr}};
  }

 private:
  bool shown_ = false;
};

}  // namespace Race
