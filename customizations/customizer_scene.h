#pragma once
// Builds the "customizer" scene: the display car with its three painted parts, the
// orbit camera round it with its gestures, keys and sticks, and the menu over it (a
// header with the coins, what the view asks for, the bar of items and the back and
// accept buttons), with its popups and the customization screen's logic.
#include <string>

#include "engine/engine.h"

namespace Kestrix::Customizations {

inline constexpr const char* kCustomizerScene = "customizer";

void BuildCustomizerScene(engine::Scene& scene);
void RegisterCustomizerScene(engine::Engine& engine);

}  // namespace Kestrix::Customizations
