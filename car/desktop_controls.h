#pragma once
// The phone's controls on a desktop. The accelerometer comes from the keyboard or a
// gamepad stick, and the on-screen buttons can be held with bound keys as well as with
// the mouse. What is bound to what, and how fast the keys tilt, is content
// ("controls/desktop.json"), so it can be tuned without a build.
//
// DesktopTilt wraps whatever source reports the keys and axes (the window's events in
// the game, a script in tests) and adds the acceleration a phone tilted that far would
// report. The keys tilt at a steady rate up to a limit and, once let go, the reading
// drifts back to level more gently, as a player's hands do. A stick outside its dead
// zone sets the tilt directly and wins over the keys.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/input.h"

namespace engine {
struct Time;
class Selectable;
}  // namespace engine

namespace Race {

// "LeftArrow", "Space", "W", "Alpha1", ... as the engine names its keys.
std::optional<engine::Key> ParseKey(const std::string& name);

struct DesktopControlsSettings {
  float maxTilt = 1.0f;      // g of sideways acceleration at the end of travel
  float tiltRate = 2.5f;     // g per second while a tilt key is held
  float returnRate = 1.5f;   // g per second back to level once the keys are let go
  std::string stickAxis = "StickX";
  float stickDeadZone = 0.08f;
  std::vector<engine::Key> tiltLeft{engine::Key::LeftArrow};
  std::vector<engine::Key> tiltRight{engine::Key::RightArrow};
  // Keys that hold each on-screen control button, by the button's object name.
  std::map<std::string, std::vector<engine::Key>> buttons;

  // Reads "controls/desktop.json"; the built-in values above (and no button bindings)
  // stand when it is missing or does not read, with the fault logged.
  static DesktopControlsSettings Load(const std::string& resource = "controls/desktop.json");
  // Throws std::invalid_argument naming the bad entry.
  static DesktopControlsSettings Parse(const std::string& json);
};

class DesktopTilt : public engine::InputSource {
 public:
  // `clock` paces the keys in real time, so the tilt also settles while paused.
  DesktopTilt(std::unique_ptr<engine::InputSource> inner, const engine::Time& clock,
              DesktopControlsSettings settings = {});

  void Poll(engine::InputState& state) override;
  // The sideways acceleration reported last, in g.
  float Tilt() const { return tilt_; }
  engine::InputSource& Inner() const { return *inner_; }

 private:
  std::unique_ptr<engine::InputSource> inner_;
  const engine::Time& clock_;
  DesktopControlsSettings settings_;
  float tilt_ = 0;
};

// Holds its button down while any of `keys` is held: a pointer-down when the first key
// goes down and a pointer-up (a completed press) when the last is let go. It reads the
// keys right after the input's report of the frame, before any update, so the car sees
// the press in the same frame.
class ButtonKeyBinding : public engine::Component {
 public:
  explicit ButtonKeyBinding(std::vector<engine::Key> keys) : keys(std::move(keys)) {}
  std::vector<engine::Key> keys;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Read();
  bool holding_ = false;
  std::uint64_t heldSince_ = 0;  // frame count + 1 when the keys went down
  engine::Subscriptions subscriptions_;
};

}  // namespace Race
