#pragma once
// The game's own look of the two on-screen control sets, laid out for the HUD's
// 1280 x 720 reference canvas: pedals in the bottom corners, KERS above the throttle,
// and in the touch set the steering pair bottom left. Each button carries a
// UIItemController and, on the desktop, a ButtonKeyBinding with the keys that
// DesktopControlsSettings binds to its object name ("Throttle", "Brake", "Kers",
// "SteerLeft", "SteerRight").
#include <functional>

#include "car/desktop_controls.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Race {

// Builds a control set under `parent` and returns its root, which holds the set's
// CarControls component.
using ControlsTemplate = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent)>;

ControlsTemplate TiltControlsTemplate(DesktopControlsSettings keys = {});
ControlsTemplate TouchControlsTemplate(DesktopControlsSettings keys = {});

}  // namespace Race
