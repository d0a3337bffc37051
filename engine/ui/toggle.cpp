/*
 * Holds the on state and enables the checkmark to match; a click flips it through SetIsOn, which
 * updates the checkmark before notifying.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"

namespace engine {

void Toggle::OnCreate() {
  Selectable::OnCreate();
  ShowCheckmark();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (checkmark) checkmark->SetEnabled(isOn_);
}

}  // namespace engine
