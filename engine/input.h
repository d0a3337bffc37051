#pragma once
// What the player does with the device, read by game code once per frame: touches,
// the accelerometer, named axes and buttons, keys and the back key.
//
// An input source (the desktop's keyboard, mouse and gamepad, or a script in tests and
// for the autopilot) reports what is held at the start of each frame. From two
// consecutive reports Input derives the edges (down this frame, up this frame) and the
// touch phases, so every source gets them the same way. Screen positions are in pixels
// with the origin at the bottom left, y up, as in the UI.
//
// Named axes and buttons can also be driven by keys (KeyBindings): the window's keyboard
// and a test's scripted keys then drive the car alike, through the same names a
// gamepad's sticks and buttons report.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"

namespace engine {

class Engine;

enum class Key {
  Escape,  // the back key
  Return,
  Space,
  Backspace,
  Tab,
  LeftShift,
  LeftControl,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// What a source reports as held at one moment.
struct InputState {
  struct Finger {
    int fingerId;
    Vector2 position;
  };
  std::vector<Finger> touches;
  // The touches come from a touch screen; false when a mouse plays finger 0.
  bool touchScreen = true;
  Vector3 acceleration;  // in g; lying flat, screen up: (0, 0, -1)
  std::map<std::string, float> axes;
  std::set<std::string> buttons;
  std::set<Key> keys;
  std::string text;  // typed since the last report (UTF-8), for the focused text field
};

// An axis that keys push to -1 or 1, and a button that keys hold.
struct KeyAxis {
  std::string name;
  std::vector<Key> negative, positive;
};
struct KeyButton {
  std::string name;
  std::vector<Key> keys;
};
struct KeyBindings {
  std::vector<KeyAxis> axes;
  std::vector<KeyButton> buttons;
  // The desktop keyboard: Up/W "Throttle", Down/S "Brake", Left/A and Right/D
  // "Horizontal", Down/S and Up/W "Vertical", Space "Handbrake", E "ShiftUp",
  // Q "ShiftDown", Return "StartEngine", Left Control "Kers", R "Restart", C "Camera".
  static KeyBindings Desktop();
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills `state` with what is held now; called once at the start of each frame.
  virtual void Poll(InputState& state) = 0;
  // One short buzz, where the device has a motor (a gamepad's rumble on the desktop);
  // a source with none ignores it.
  virtual void Vibrate() {}
};

// Input set by code: tests press keys and touch the screen, the autopilot steers.
// What it holds stays held until released; Tap holds a key or button for one frame.
class ScriptedInput : public InputSource {
 public:
  void PressKey(Key key) { state_.keys.insert(key); }
  void ReleaseKey(Key key) { state_.keys.erase(key); }
  void TapKey(Key key);
  void PressButton(const std::string& name) { state_.buttons.insert(name); }
  void ReleaseButton(const std::string& name) { state_.buttons.erase(name); }
  void TapButton(const std::string& name);
  void SetAxis(const std::string& name, float value) { state_.axes[name] = value; }
  void SetAcceleration(Vector3 g) { state_.acceleration = g; }
  // Puts finger `id` down at `position`, or moves it there when it is down.
  void TouchAt(int fingerId, Vector2 position);
  void Lift(int fingerId);
  void ReleaseAll();
  // Text typed before the next report, as a keyboard would type it.
  void TypeText(const std::string& utf8) { state_.text += utf8; }

  // Runs before each report, for input computed frame by frame (the autopilot).
  std::function<void(ScriptedInput&)> beforePoll;

  void Poll(InputState& state) override;
  void Vibrate() override { ++vibrations; }
  int vibrations = 0;

 private:
  InputState state_;
  std::set<Key> tappedKeys_;
  std::set<std::string> tappedButtons_;
};

class Input {
 public:
  // Reads `source` at the start of every frame of `engine`. The newest Input is the
  // current one until it goes.
  Input(Engine& engine, std::unique_ptr<InputSource> source);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  static Input* Current();

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource& Source() const { return *source_; }
  void Vibrate() const { source_->Vibrate(); }
  // Keys that drive named axes and buttons besides the source's own values for them: the
  // stronger axis value counts, and a button is held when either holds it.
  void SetKeyBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }

  const std::vector<Touch>& Touches() const { return touches_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  Vector3 Acceleration() const { return current_.acceleration; }

  // 0 for an axis the source does not report.
  float GetAxis(const std::string& name) const;
  bool GetButton(const std::string& name) const { return current_.buttons.contains(name); }
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  bool GetKey(Key key) const { return current_.keys.contains(key); }
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  bool BackKeyDown() const { return GetKeyDown(Key::Escape); }
  const std::string& TypedText() const { return current_.text; }
  // Any key, button or finger held.
  bool AnyKey() const;
  // A touch screen has reported a touch since this input began: the player has one.
  bool TouchArrived() const { return touchArrived_; }

  // Takes a fresh report now; the engine's frame start does this on its own.
  void Update();

 private:
  void ApplyKeyBindings();

  Engine& engine_;
  std::unique_ptr<InputSource> source_;
  KeyBindings bindings_ = KeyBindings::Desktop();
  EventToken frameToken_ = 0;
  InputState previous_;
  InputState current_;
  std::vector<Touch> touches_;
  bool touchArrived_ = false;
  Input* before_ = nullptr;
};

}  // namespace engine
