#pragma once
// Whether one on-screen control button is held. Each button follows its own finger (or
// mouse, or bound key), so the throttle and a steering button can be held together.
// The flag follows the button's pointer-down and pointer-up; a button that is hidden or
// disabled while held drops its press, because the pointer-up it would have waited for
// never reaches a hidden button.
#include "engine/component.h"
#include "engine/event.h"

namespace engine {
class Button;
}

namespace Race {

class UIItemController : public engine::Component {
 public:
  bool IsPressed() const { return isPressed; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool isPressed = false;
  engine::Subscriptions subscriptions_;
};

// 1 when `button` is shown and enabled and its UIItemController reports a press, else 0.
// A missing button or one without a UIItemController reads 0.
float GetButtonInput(const engine::Button* button);

}  // namespace Race
