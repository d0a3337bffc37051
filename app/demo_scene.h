#pragma once
// A small scene that shows the loop working without any game content: a countdown
// routine that then quits.
#include "engine/engine.h"

namespace app {

inline constexpr const char* kDemoScene = "demo";
void RegisterDemoScene(engine::Engine& engine);

}  // namespace app
