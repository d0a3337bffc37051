#pragma once
// Carries the desktop pointer into the UI model. Before each frame the window tells it
// where the pointer is and whether its button is held; at the start of the frame (after
// input is read, so handlers see this frame's input and a scene load they ask for waits
// for the end of the frame) it finds the control under the pointer and tells controls
// what changed since the last frame: enter and exit as the pointer crosses them, down
// when the button goes down over one, up (inside or not) when it is released.
//
// Controls it remembers may be destroyed between frames (a popup closes, the scene
// changes); each frame it checks they still exist before it calls them.
#include <optional>

#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Engine;
class Selectable;
}  // namespace engine

namespace app {

class PointerRouter {
 public:
  explicit PointerRouter(engine::Engine& engine);
  ~PointerRouter();
  PointerRouter(const PointerRouter&) = delete;
  PointerRouter& operator=(const PointerRouter&) = delete;

  // Screen pixels from the bottom left; nullopt: the pointer is outside the window.
  void SetPointer(std::optional<engine::Vector2> position, bool held);
  // Wheel notches (away from the player positive): the scroll view under the pointer
  // moves by `notchUnits` canvas units a notch on the next frame.
  void Wheel(float notches) { wheel_ += notches; }
  float notchUnits = 68;

  engine::Selectable* Hovered() const { return hovered_; }
  engine::Selectable* Pressed() const { return pressed_; }

  // Delivers what changed; the engine's frame start calls it.
  void Route();

 private:
  void ForgetDestroyed();

  engine::Engine& engine_;
  engine::EventToken token_ = 0;
  std::optional<engine::Vector2> position_;
  bool held_ = false;
  bool wasHeld_ = false;
  float wheel_ = 0;
  engine::Selectable* hovered_ = nullptr;
  engine::Selectable* pressed_ = nullptr;
};

}  // namespace app
