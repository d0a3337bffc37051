/*
 * Turns key bindings into the texts that explain the controls. KeyLabel names a single key; the
 * private lookups find an axis, button or pad by name and either join all its keys with " or " or
 * take the first. The card lists every key of a binding, while the tutorial pages and the stuck
 * hint use one key per action to keep their sentences short. A name that is not bound gives an
 * empty string, not an error.
 */
#include "car/controls_guide.h"

#include <algorithm>

namespace Race {

namespace {

using engine::Key;

// The separator depends on what has been written so far, not on the index, so empty parts leave no
// stray " or ": {"", "R"} gives "R", and nothing but empty parts gives "".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    out += (out.empty() ? "" : " or ") + p;
  }
  return out;
}

std::vector<std::string> Labels(const std::vector<Key>& keys) {
  std::vector<std::string> out;
  for (Key k : keys) out.push_back(KeyLabel(k));
  return out;
}

// The first-lap pages of the phone's schemes, which name no key.
const std::vector<std::string> kPhonePages{
    "Tilt or steer to follow the road. Wait for the five lights to go out before you drive off.",
    "Pass every split checkpoint in order; touching barriers and walls costs a second each.",
    "Cutting through a marked zone makes the time invalid. Beat the trophy times to win coins."};

}  // namespace

std::string KeyLabel(Key key) {
  switch (key) {
    case Key::Escape: return "Esc";
    case Key::Return: return "Enter";
    case Key::Space: return "Space";
    case Key::Backspace: return "Backspace";
    case Key::Tab: return "Tab";
    case Key::LeftShift: return "Left Shift";
    case Key::LeftControl: return "Left Ctrl";
    case Key::UpArrow: return "↑";
    case Key::DownArrow: return "↓";
    case Key::LeftArrow: return "←";
    case Key::RightArrow: return "→";
    default: break;
  }
  // Letters and digits are worked out from their distance to Key::A and Key::Alpha0, which relies
  // on the enum listing each run in order: Alpha9 is 9 past Alpha0 and gives "9". A key that is
  // neither needs its own case in the switch.
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
    return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
  return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Alpha0))));
}

// Only the first axis of that name is read.
std::string ControlsGuide::AxisKeys(const std::string& axis) const {
  for (const engine::KeyAxis& a : keys_.axes) {
    if (a.name != axis) continue;
    // A one-sided axis such as a pedal has no pairs to form, so its keys are listed singly: "↑ or
    // W".
    if (a.negative.empty()) return Joined(Labels(a.positive));
    // A pair a hand uses together: "← →", then "A D".
    std::vector<std::string> pairs;
    // Runs to the longer of the two lists so that no key is dropped when one side has more.
    for (std::size_t i = 0; i < std::max(a.negative.size(), a.positive.size()); ++i)
      pairs.push_back((i < a.negative.size() ? KeyLabel(a.negative[i]) : "") + " " +
                      (i < a.positive.size() ? KeyLabel(a.positive[i]) : ""));
    return Joined(pairs);
  }
  return "";
}

std::string ControlsGuide::ButtonKeys(const std::string& button) const {
  for (const engine::KeyButton& b : keys_.buttons)
    if (b.name == button) return Joined(Labels(b.keys));
  return "";
}

// Looks in the desktop's pad bindings, keyed by the pad's object name, and not in the engine's
// named buttons. The same name, such as "Kers", can have different keys in each.
std::string ControlsGuide::PadKeys(const std::string& pad) const {
  auto bound = buttons_.buttons.find(pad);
  return bound == buttons_.buttons.end() ? "" : Joined(Labels(bound->second));
}

// Axes are searched before buttons, so a name used by both gives the axis's key. An axis with no
// key on the wanted side does not end the search. `negative` has no effect on buttons.
std::string ControlsGuide::FirstKey(const std::string& name, bool negative) const {
  for (const engine::KeyAxis& a : keys_.axes)
    if (a.name == name) {
      const auto& keys = negative ? a.negative : a.positive;
      if (!keys.empty()) return KeyLabel(keys.front());
    }
  for (const engine::KeyButton& b : keys_.buttons)
    if (b.name == name && !b.keys.empty()) return KeyLabel(b.keys.front());
  return "";
}

// Only the key columns follow the bindings. The gamepad's names and the on-screen captions are
// fixed text and must be changed by hand along with the input mapping or the pads' captions.
ControlsCard ControlsGuide::Card(ControlsScheme scheme) const {
  const std::string back = KeyLabel(Key::Escape);
  if (scheme == ControlsScheme::Keyboard)
    // The gamepad's column as the desktop's input maps the first pad.
    return {"Keyboard",
            "Gamepad",
            {{"Steer", AxisKeys("Horizontal"), "Left stick"},
             {"Accelerate", AxisKeys("Throttle"), "Right trigger"},
             {"Brake, reverse", AxisKeys("Brake"), "Left trigger"},
             {"KERS boost", ButtonKeys("Kers"), "X"},
             {"Camera", ButtonKeys("Camera"), "Y"},
             {"Restart", ButtonKeys("Restart"), "Back"},
             {"Pause", back, "Start"}}};
  const bool tilt = scheme == ControlsScheme::Tilt;
  // The inner joins gather one side's keys and the outer one the two sides: left {A} and right {D}
  // give "A or D". A side without keys simply drops out.
  const std::string steerKeys =
      tilt ? Joined({Joined(Labels(buttons_.tiltLeft)), Joined(Labels(buttons_.tiltRight))})
           : Joined({PadKeys("SteerLeft"), PadKeys("SteerRight")});
  // KERS has two sources here, the pad's keys and the engine's named button: Space on the pad and
  // Left Ctrl on the button read "Space or Left Ctrl".
  return {"On screen",
          "Keys",
          {{"Steer", tilt ? "Tilt the device" : "< and >", steerKeys},
           {"Accelerate", "GAS", PadKeys("Throttle")},
           {"Brake, reverse", "BRAKE", PadKeys("Brake")},
           {"KERS boost", "KERS", Joined({PadKeys("Kers"), ButtonKeys("Kers")})},
           {"Camera", "", ButtonKeys("Camera")},
           {"Restart", "Restart button", ButtonKeys("Restart")},
           {"Pause", "II, top right", back}}};
}

std::vector<std::string> ControlsGuide::FirstLapPages(ControlsScheme scheme) const {
  // The last phone page also closes the keyboard's pages, so the order of kPhonePages matters to
  // both.
  if (scheme != ControlsScheme::Keyboard) return kPhonePages;
  return {"Drive with the keyboard: " + FirstKey("Throttle") + " accelerates, " + FirstKey("Brake") +
              " brakes (hold it at a standstill to reverse), " + FirstKey("Horizontal", true) + " and " +
              FirstKey("Horizontal") + " steer. Wait for the five lights to go out before you drive off.",
          FirstKey("Kers") + " fires the KERS boost, " + FirstKey("Camera") + " changes the camera, " +
              FirstKey("Restart") + " restarts and " + KeyLabel(Key::Escape) +
              " pauses. Pass every split checkpoint in order; touching barriers and walls costs a second each.",
          kPhonePages.back()};
}

// The on-screen schemes get no restart key in the hint, since their player may have no keyboard.
std::string ControlsGuide::StuckHint(ControlsScheme scheme) const {
  if (scheme == ControlsScheme::Keyboard)
    return "Stuck? Hold " + FirstKey("Brake") + " to back away, or press " + FirstKey("Restart") + " to restart";
  return "Stuck? Hold BRAKE to back away, or pause and restart";
}

}  // namespace Race
