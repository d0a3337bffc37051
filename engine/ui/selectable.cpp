/*
 * Turns pointer, focus and key presses into one state, and that state into a tint. The setters and
 * pointer methods change a flag, then call ApplyColors, which works the state out afresh instead
 * of storing it. A click is PointerDown followed by PointerUp inside; Press runs both in one call.
 */
#include "engine/ui/selectable.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

void Selectable::OnCreate() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
  ApplyColors();
}

void Selectable::OnDisable() {
  // With the press dropped here, a release that arrives later raises nothing.
  hovered_ = pressed_ = false;
  ApplyColors();
}

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  ApplyColors();
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  ApplyColors();
}

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject()) &&
         GroupsAllowRaycasts(gameObject());
}

// Order decides: a control both pressed and hovered shows pressed, and one that cannot respond
// shows disabled whatever its other flags.
SelectionState Selectable::State() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_ || focused_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyColors() {
  if (!targetGraphic) return;
  switch (State()) {
    case SelectionState::Normal: targetGraphic->SetTint(colors_.normal); break;
    case SelectionState::Highlighted: targetGraphic->SetTint(colors_.highlighted); break;
    case SelectionState::Pressed: targetGraphic->SetTint(colors_.pressed); break;
    case SelectionState::Disabled: targetGraphic->SetTint(colors_.disabled); break;
  }
}

void Selectable::SetFocused(bool focused) {
  // Focusing an already focused control raises no second event.
  const bool arrived = focused && !focused_;
  focused_ = focused;
  ApplyColors();
  if (arrived) AnyFocused().Invoke(*this);
}

Event<Selectable&>& Selectable::AnyClicked() {
  static Event<Selectable&> event;
  return event;
}

Event<Selectable&>& Selectable::AnyFocused() {
  static Event<Selectable&> event;
  return event;
}

void Selectable::PointerEnter() {
  hovered_ = true;
  ApplyColors();
}

void Selectable::PointerExit() {
  hovered_ = false;
  ApplyColors();
}

bool Selectable::PointerDown() {
  if (!IsInteractable()) return false;
  pressed_ = true;
  ApplyColors();
  onPointerDown.Invoke();
  return true;
}

void Selectable::PointerUp(bool inside) {
  if (!pressed_) return;
  // Cleared before the handlers run, so a PointerUp they call returns at once.
  pressed_ = false;
  ApplyColors();
  onPointerUp.Invoke();
  // The control may have been switched off by a pointer-up handler.
  if (inside && IsInteractable()) {
    AnyClicked().Invoke(*this);
    OnClick();
  }
}

bool Selectable::Press() {
  // A key bound to this control and the focus's Return may both press it in one frame:
  // that is one press. (Code pressing between frames, as tests do, is never merged.)
  const bool inFrame = engine().InFrame();
  const std::uint64_t frame = engine().time().frameCount;
  // The stored number is one ahead, so a press in frame 0 stores 1 and 0 can mean none.
  if (inFrame && pressedInFrame_ == frame + 1) return false;
  if (!PointerDown()) return false;
  // Only an accepted press is marked, and before the click handlers run, so a Press from them is
  // refused in this frame.
  if (inFrame) pressedInFrame_ = frame + 1;
  PointerUp(true);
  return true;
}

}  // namespace engine
