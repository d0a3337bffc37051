/*
 * Keeps a pressed flag in step with a button's pointer events and lets the car controls read it as
 * 0 or 1.
 */
#include "car/ui_item_controller.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"

namespace Race {

void UIItemController::OnEnable() {
  auto* selectable = gameObject().GetComponent<engine::Selectable>();
  if (!selectable) return;
  subscriptions_.Add(selectable->onPointerDown, [this] { isPressed = true; });
  subscriptions_.Add(selectable->onPointerUp, [this] { isPressed = false; });
}

void UIItemController::OnDisable() {
  // OnEnable subscribes again, so leaving the old subscriptions would stack up handlers each time
  // the button is shown.
  subscriptions_.Clear();
  isPressed = false;
}

float GetButtonInput(const engine::Button* button) {
  if (!button || !button->IsActiveAndEnabled()) return 0;
  const auto* item = button->gameObject().GetComponent<UIItemController>();
  return item && item->IsPressed() ? 1.0f : 0.0f;
}

}  // namespace Race
