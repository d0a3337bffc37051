#include "app/desktop_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

using engine::Key;

namespace {

constexpr float kStickDeadZone = 0.12f;

struct KeyName {
  SDL_Scancode scancode;
  Key key;
};

// Several scancodes may share one engine key. Letters and digits are absent because EngineKey
// computes them.
constexpr KeyName kKeys[] = {
    {SDL_SCANCODE_ESCAPE, Key::Escape},      {SDL_SCANCODE_AC_BACK, Key::Escape},
    {SDL_SCANCODE_RETURN, Key::Return},      {SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDL_SCANCODE_SPACE, Key::Space},        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},            {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_LCTRL, Key::LeftControl},  {SDL_SCANCODE_UP, Key::UpArrow},
    {SDL_SCANCODE_DOWN, Key::DownArrow},     {SDL_SCANCODE_LEFT, Key::LeftArrow},
    {SDL_SCANCODE_RIGHT, Key::RightArrow},
};

// Sticks and triggers come as -32768..32767; a resting stick never reads exactly 0.
float Normalise(Sint16 raw, float deadZone) {
  // The negative side reaches one step further, and -32768 / 32767 falls just below -1, hence the
  // clamp.
  const float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  if (std::abs(v) < deadZone) return 0;
  // Stretches what lies beyond the dead zone back to 0..1, so the value grows from 0 at its edge
  // instead of jumping. With a zone of 0.12, a reading of -0.56 gives (0.56 - 0.12) / 0.88 = 0.5,
  // then the sign makes it -0.5.
  return std::copysign((std::abs(v) - deadZone) / (1 - deadZone), v);
}

}  // namespace

std::optional<Key> EngineKey(SDL_Scancode scancode) {
  for (const KeyName& k : kKeys)
    if (k.scancode == scancode) return k.key;
  // The offsets rely on the engine's letters, and Alpha1 to Alpha9, being numbered without gaps.
  // SDL places 0 after 9, so it needs its own line.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return Key::Alpha0;
  return std::nullopt;
}

DesktopInput::~DesktopInput() {
  if (pad_) SDL_GameControllerClose(pad_);
}

void DesktopInput::SetScreen(float drawableHeight, float pixelsPerPoint) {
  drawableHeight_ = drawableHeight;
  pixelsPerPoint_ = pixelsPerPoint;
}

// Does nothing while a pad is open, so it can be called for every device that appears. A pad that
// fails to open leaves pad_ null and the loop tries the next.
void DesktopInput::OpenFirstPad() {
  if (pad_ || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && (pad_ = SDL_GameControllerOpen(i))) return;
}

void DesktopInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: queue_.push_back(event); break;
    case SDL_TEXTINPUT: typed_ += event.text.text; break;
    case SDL_MOUSEWHEEL:
      wheel_ += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY : event.wheel.preciseY;
      break;
    case SDL_WINDOWEVENT:
      // Leaving is ordered with the motion before it, or that motion would bring the pointer back.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) queue_.push_back(event);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        held_.clear();
        std::erase_if(queue_, [](const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; });
      }
      break;
    case SDL_CONTROLLERDEVICEADDED: OpenFirstPad(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == event.cdevice.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        padHeld_.clear();
        std::erase_if(queue_, [](const SDL_Event& e) {
          return e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP;
        });
        OpenFirstPad();
      }
      break;
    default: break;
  }
}

void DesktopInput::Advance() {
  std::set<int> changed;
  while (!queue_.empty() && Apply(queue_.front(), changed)) queue_.pop_front();
}

bool DesktopInput::Apply(const SDL_Event& event, std::set<int>& changed) {
  // Each key, button and the mouse's buttons as one number, to see what changed already.
  constexpr int kLeftMouse = 1000, kRightMouse = 1001, kPadButtons = 2000;
  auto change = [&changed](int input, bool now, bool wanted) {
    if (now == wanted) return true;
    return changed.insert(input).second;
  };
  auto at = [this](Sint32 x, Sint32 y) {
    return engine::Vector2{static_cast<float>(x) * pixelsPerPoint_, drawableHeight_ - static_cast<float>(y) * pixelsPerPoint_};
  };
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode code = event.key.keysym.scancode;
      const bool down = event.type == SDL_KEYDOWN;
      if (!change(static_cast<int>(code), held_.contains(code), down)) return false;
      if (down) held_.insert(code);
      else held_.erase(code);
      return true;
    }
    case SDL_MOUSEMOTION:
      // The UI sees a press or release where it happened: the pointer moves on next frame.
      if (changed.contains(kLeftMouse)) return false;
      if (rightHeld_) drag_ = drag_ + engine::Vector2{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)};
      pointer_ = at(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        if (!change(kRightMouse, rightHeld_, down)) return false;
        rightHeld_ = down;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return true;
      if (!change(kLeftMouse, mouseHeld_, down)) return false;
      mouseHeld_ = down;
      // SDL plays a finger on a touch screen as the mouse too, marked as such.
      if (down) fromTouch_ = event.button.which == SDL_TOUCH_MOUSEID;
      pointer_ = at(event.button.x, event.button.y);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // SDL reports the buttons of opened pads only, and this opens one at a time.
      const auto button = static_cast<SDL_GameControllerButton>(event.cbutton.button);
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (!change(kPadButtons + button, padHeld_.contains(button), down)) return false;
      if (down) padHeld_.insert(button);
      else padHeld_.erase(button);
      return true;
    }
    case SDL_WINDOWEVENT:
      // A pointer that left the window hovers nothing; a held button stays held until
      // SDL reports it up, which it does even outside the window while it captures the mouse.
      if (!mouseHeld_) pointer_.reset();
      return true;
    default: return true;
  }
}

float DesktopInput::PadAxis(SDL_GameControllerAxis axis) const {
  if (!pad_) return 0;
  // Triggers get a much smaller dead zone than sticks.
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  return Normalise(SDL_GameControllerGetAxis(pad_, axis), trigger ? 0.02f : kStickDeadZone);
}

bool DesktopInput::PadButton(SDL_GameControllerButton button) const { return padHeld_.contains(button); }

void DesktopInput::Vibrate() {
  if (pad_) SDL_GameControllerRumble(pad_, 0x7fff, 0x7fff, 250);
}

void DesktopInput::Poll(engine::InputState& state) {
  state = {};
  state.text = std::move(typed_);
  typed_.clear();
  for (SDL_Scancode s : held_)
    if (auto key = EngineKey(s)) state.keys.insert(*key);
  if (PadButton(SDL_CONTROLLER_BUTTON_START) || PadButton(SDL_CONTROLLER_BUTTON_B)) state.keys.insert(Key::Escape);
  // A popup's button answers Return; a gamepad's A presses it too.
  if (PadButton(SDL_CONTROLLER_BUTTON_A)) state.keys.insert(Key::Return);

  // The keys' share of the car's axes and buttons is the engine's (its key bindings).
  const float stick = PadAxis(SDL_CONTROLLER_AXIS_LEFTX);
  state.axes["Horizontal"] = stick;
  state.axes["Vertical"] = -PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
  state.axes["Throttle"] = PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  state.axes["Brake"] = PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  state.axes["Handbrake"] = PadButton(SDL_CONTROLLER_BUTTON_A) ? 1.0f : 0.0f;
  state.axes["Clutch"] = 0;

  auto button = [&](const char* name, bool held) {
    if (held) state.buttons.insert(name);
  };
  button("ShiftUp", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
  button("ShiftDown", PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
  button("Kers", PadButton(SDL_CONTROLLER_BUTTON_X));
  button("Camera", PadButton(SDL_CONTROLLER_BUTTON_Y));
  button("Restart", PadButton(SDL_CONTROLLER_BUTTON_BACK));
  // The orbit camera's look: degrees are the camera's business, these are about a tenth
  // of a degree per point dragged, and a full right stick turns as a brisk drag does.
  state.axes["Mouse X"] = drag_.x * 0.03f + PadAxis(SDL_CONTROLLER_AXIS_RIGHTX) * 0.3f;
  state.axes["Mouse Y"] = -drag_.y * 0.03f - PadAxis(SDL_CONTROLLER_AXIS_RIGHTY) * 0.2f;
  drag_ = {};
  // The focus navigator's gamepad: the d-pad or a firmly pushed left stick moves (A is Return).
  const float stickY = PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
  button("UiUp", PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP) || stickY < -0.6f);
  button("UiDown", PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || stickY > 0.6f);
  button("UiLeft", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stick < -0.6f);
  button("UiRight", PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stick > 0.6f);

  // Raw: the tilt applies its own dead zone.
  state.axes["StickX"] = pad_ ? Normalise(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX), 0) : 0.0f;
  state.acceleration = {0, 0, -1};
  // The customization screen's camera and the race's orbit view: the wheel zooms, the
  // right stick orbits.
  state.axes["Mouse ScrollWheel"] = std::exchange(taken_, 0.0f);
  state.axes["OrbitX"] = PadAxis(SDL_CONTROLLER_AXIS_RIGHTX);
  state.axes["OrbitY"] = PadAxis(SDL_CONTROLLER_AXIS_RIGHTY);

  if (mouseHeld_ && pointer_) state.touches.push_back({0, *pointer_});
  state.touchScreen = fromTouch_;
}

}  // namespace app
