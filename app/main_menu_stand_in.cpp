/*
 * Registers a main-menu scene whose single object carries a component that quits the engine as
 * soon as it starts, so loading that scene ends the run.
 */
#include "app/main_menu_stand_in.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "startup/scene_loader.h"

namespace app {
namespace {

class QuitOnStart : public engine::Component {
 protected:
  void OnStart() override {
    spdlog::info("Left the race; the menus are not built yet, so the game ends here");
    engine().Quit();
  }
};

}  // namespace

void RegisterMainMenuStandIn(engine::Engine& engine) {
  engine.RegisterScene(Redirar::kMainMenuScene,
                       [](engine::Scene& scene) { scene.CreateObject("MainMenu").AddComponent<QuitOnStart>(); });
}

}  // namespace app
