#pragma once
#include <utility>
// The desktop's keyboard, mouse and gamepad as the game's input source. The window
// hands it every SDL event; before each frame Advance takes that frame's share of them,
// and Poll reports what is then held:
//   - keys as engine keys (Escape is the back key); the engine's key bindings turn them
//     into the car's named axes and buttons (engine::KeyBindings::Desktop);
//   - the car's named axes and buttons from the first gamepad, and the gamepad's left
//     stick on its own as "StickX" (the tilt of the tilt scheme reads it);
//   - the accelerometer lying level: tilting from keys and stick is the controls' own;
//   - the left mouse button as finger 0 at the pointer, in pixels from the bottom left,
//     reported as a touch screen's only when SDL says a finger made it.
//
// Keyboard: as the key bindings say; C steps through the race camera's views, R
// restarts a race. Dragging with the right mouse button reports
// "Mouse X" and "Mouse Y" (the orbit camera), the wheel "Mouse ScrollWheel".
// Gamepad: left stick steers, right trigger throttle, left trigger brake, A handbrake,
// the shoulder buttons shift, X is KERS, Y is "Camera", the right stick turns the orbit
// camera as the mouse does, Start and B are the back key; for the UI's focus
// the d-pad (or the stick pushed well over) reports "UiUp" ... "UiRight"; A is Return.
// Back is "Restart", as R is.
//
// Presses and releases wait in a queue, in the order they came, so none is lost between
// two frames: a key tapped faster than a frame is held for one frame and let go in the
// next, and a click shorter than a frame reaches the UI as a press and then a release.
// Each frame takes events from the queue until one would change a key, button or the
// mouse a second time; that one and all after it wait for the next frame. Pointer
// motion waits in the same queue and holds still in a frame whose left button changed,
// so the UI sees a press or release where it happened.
#include <SDL.h>

#include <deque>
#include <optional>
#include <set>
#include <string>

#include "engine/input.h"

namespace app {

class DesktopInput : public engine::InputSource {
 public:
  DesktopInput() = default;
  ~DesktopInput() override;
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // Keys, mouse and gamepad events; window events are the window's business.
  void HandleEvent(const SDL_Event& event);
  // Takes this frame's share of the queued events; the window calls it once before each
  // frame, before it reads the pointer and before the engine polls.
  void Advance();
  // The drawable height in pixels and its ratio to window coordinates (HiDPI), so
  // mouse positions come out in drawable pixels with y up.
  void SetScreen(float drawableHeight, float pixelsPerPoint);

  // Where the mouse is, in drawable pixels from the bottom left; nullopt once it left the window.
  std::optional<engine::Vector2> Pointer() const { return pointer_; }
  bool PointerHeld() const { return mouseHeld_; }
  // Wheel notches turned since the last call (away from the player positive), then 0.
  // The next Poll reports what was taken as the "Mouse ScrollWheel" axis too (the
  // customization screen's zoom), once.
  float TakeWheel() {
    taken_ = wheel_;
    return std::exchange(wheel_, 0.0f);
  }

  void Poll(engine::InputState& state) override;
  // A quarter second of the open gamepad's rumble; nothing without a pad.
  void Vibrate() override;

 private:
  float PadAxis(SDL_GameControllerAxis axis) const;
  bool PadButton(SDL_GameControllerButton button) const;
  void OpenFirstPad();
  // Applies one queued event; false (and nothing changed) when it would change a key,
  // button or the mouse that `changed` holds already, which then gains what it changes.
  bool Apply(const SDL_Event& event, std::set<int>& changed);

  std::deque<SDL_Event> queue_;
  std::set<SDL_Scancode> held_;
  std::set<SDL_GameControllerButton> padHeld_;
  std::string typed_;  // text input since the last Poll
  std::optional<engine::Vector2> pointer_;
  bool mouseHeld_ = false;
  bool fromTouch_ = false;  // the held "mouse" is a finger on a touch screen
  float wheel_ = 0;
  float taken_ = 0;
  bool rightHeld_ = false;
  engine::Vector2 drag_;  // window points moved with the right button held since the last Poll
  float drawableHeight_ = 720;
  float pixelsPerPoint_ = 1;
  SDL_GameController* pad_ = nullptr;
};

// The engine key for an SDL scancode, or nullopt for keys the game does not read.
std::optional<engine::Key> EngineKey(SDL_Scancode scancode);

}  // namespace app
