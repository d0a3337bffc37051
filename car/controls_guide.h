#pragma once
// The controls of each scheme as the player reads them. The first-lap tutorial, the
// pause menu's controls card and the hint for a car stuck against a barrier all name
// the keys from here, and here they come from the bindings themselves: the engine's key
// bindings for the keyboard and gamepad scheme, the desktop's button bindings
// (controls/desktop.json) for the keys that hold the on-screen buttons. A binding
// changed there is named rightly everywhere.
#include <string>
#include <vector>

#include "car/desktop_controls.h"
#include "engine/input.h"
#include "options/option_values.h"

namespace Race {

// How a key is written on screen: "↑", "Left Ctrl", "Esc", "R".
std::string KeyLabel(engine::Key key);

struct ControlsCardRow {
  std::string action;  // "Steer", "KERS boost", ...
  std::string first;   // how, in the card's first column
  std::string second;  // and in its second ("" when there is nothing to add)
};

struct ControlsCard {
  std::string firstHeading, secondHeading;  // "Keyboard" and "Gamepad", or "On screen" and "Keys"
  std::vector<ControlsCardRow> rows;
};

class ControlsGuide {
 public:
  explicit ControlsGuide(engine::KeyBindings keys = engine::KeyBindings::Desktop(),
                         DesktopControlsSettings buttons = DesktopControlsSettings::Load())
      : keys_(std::move(keys)), buttons_(std::move(buttons)) {}

  ControlsCard Card(ControlsScheme scheme) const;
  // The first-lap tutorial's pages; the touch and tilt schemes share theirs.
  std::vector<std::string> FirstLapPages(ControlsScheme scheme) const;
  // Shown once the car has sat against a barrier for a while: how to back away or start again.
  std::string StuckHint(ControlsScheme scheme) const;

 private:
  // The keys bound to a named axis ("← →") or button ("Left Ctrl"), joined with " or ".
  std::string AxisKeys(const std::string& axis) const;
  std::string ButtonKeys(const std::string& button) const;
  std::string PadKeys(const std::string& pad) const;
  // The first key of each, for a sentence.
  std::string FirstKey(const std::string& axisOrButton, bool negative = false) const;

  engine::KeyBindings keys_;
  DesktopControlsSettings buttons_;
};

}  // namespace Race
