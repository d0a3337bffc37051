#pragma once
// The game's own look of the two on-screen control sets, laid out for the HUD's
// 1280 x 720 reference canvas: pedals in the bottom corners, KERS above the throttle,
// and in the touch set the steering pair bottom left. Each button carries a
// UIItemController and, on the desktop, a ButtonKeyBinding with the keys that
// DesktopControlsSettings binds to its object name ("Throttle", "Brake", "Kers",
// "SteerLeft", "SteerRight").
//
// The touch set is always in sight. The tilt set's pads stay out of sight until a touch
// arrives (PadsShownOnTouch): on a desktop the bound keys hold them unseen, and squares
// over the road would only hide it.
#include <functional>

#include "car/desktop_controls.h"
#include "engine/base_behaviour.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Race {

// Builds a control set under `parent` and returns its root, which holds the set's
// CarControls component.
using ControlsTemplate = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent)>;

ControlsTemplate TiltControlsTemplate(DesktopControlsSettings keys = {});

// On a set's root: its pads neither draw nor catch the pointer until the input has seen a
// touch screen's touch. Hidden, they still answer their keys and read as held.
class PadsShownOnTouch : public engine::BaseBehaviour {
 public:
  bool Shown() const { return shown_; }

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Show(bool shown);
  bool shown_ = true;
};

ControlsTemplate TouchControlsTemplate(DesktopControlsSettings keys = {});

}  // namespace Race
