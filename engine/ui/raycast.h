#pragma once
// Which UI element is under a screen point, for routing the pointer. Canvases with a
// higher sorting order come first; within a canvas, later children draw over earlier
// ones. The top-most graphic that takes pointer events wins, even when nothing on it
// responds: a dimmed overlay keeps taps away from the buttons under it.
#include "engine/math.h"

namespace engine {

class Engine;
class Graphic;
class Scene;
class Selectable;

struct UiHit {
  Graphic* graphic = nullptr;        // nullptr: the point hits no UI
  Selectable* selectable = nullptr;  // the control that takes the press, when one responds now
};

// Searches the active scene and the process scene of the current engine.
UiHit UiRaycast(Vector2 screenPoint);
UiHit UiRaycast(Engine& engine, Vector2 screenPoint);

}  // namespace engine
