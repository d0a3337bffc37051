#pragma once
// Until the menus exist, leaving a race ("Quit race" in the pause menu or on the results)
// goes to a main-menu scene that ends the game, so quitting does what it says.
#include "engine/engine.h"

namespace app {

void RegisterMainMenuStandIn(engine::Engine& engine);

}  // namespace app
