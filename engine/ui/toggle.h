#pragma once
// An on/off control (a checkbox). Its checkmark graphic is shown while it is on.
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Graphic* checkmark = nullptr;
  EventList<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Notifies only on a change.
  void SetIsOn(bool on);
  // For code restoring a stored setting, which must not echo back as a change.
  void SetIsOnWithoutNotify(bool on);

 protected:
  void OnCreate() override;
  void OnClick() override { SetIsOn(!isOn_); }

 private:
  void ShowCheckmark();
  bool isOn_ = false;
};

}  // namespace engine
