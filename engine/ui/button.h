#pragma once
// A control that runs actions when pressed. Actions come from two places: those wired
// in scene data (onClick), which stay, and those code adds (onClickAdded), which code
// replaces freely, as a popup does each time it opens. Scene-data actions run first.
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  EventList<> onClick;
  EventList<> onClickAdded;

 protected:
  void OnClick() override {
    onClick.Invoke();
    onClickAdded.Invoke();
  }
};

}  // namespace engine
