#include "app/desktop_input.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace app {
namespace {

using engine::Key;

SDL_Event KeyEvent(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event MouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

engine::InputState Poll(DesktopInput& input) {
  engine::InputState s;
  input.Poll(s);
  return s;
}

TEST(DesktopInput, KeysBecomeEngineKeysAxesAndButtons) {
  struct Case {
    SDL_Scancode code;
    Key key;
    const char* axis;  // at 1 while held, or nullptr
    const char* button;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, Key::UpArrow, "Throttle", nullptr},   {SDL_SCANCODE_W, Key::W, "Throttle", nullptr},
      {SDL_SCANCODE_DOWN, Key::DownArrow, "Brake", nullptr},  {SDL_SCANCODE_S, Key::S, "Brake", nullptr},
      {SDL_SCANCODE_SPACE, Key::Space, "Handbrake", nullptr}, {SDL_SCANCODE_RIGHT, Key::RightArrow, "Horizontal", nullptr},
      {SDL_SCANCODE_E, Key::E, nullptr, "ShiftUp"},           {SDL_SCANCODE_Q, Key::Q, nullptr, "ShiftDown"},
      {SDL_SCANCODE_RETURN, Key::Return, nullptr, "StartEngine"}, {SDL_SCANCODE_LCTRL, Key::LeftControl, nullptr, "Kers"},
      {SDL_SCANCODE_ESCAPE, Key::Escape, nullptr, nullptr},   {SDL_SCANCODE_0, Key::Alpha0, nullptr, nullptr},
      {SDL_SCANCODE_7, Key::Alpha7, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    DesktopInput input;
    input.HandleEvent(KeyEvent(c.code, true));
    engine::InputState held = Poll(input);
    EXPECT_TRUE(held.keys.contains(c.key));
    if (c.axis) {
      EXPECT_EQ(held.axes[c.axis], 1.0f);
    }
    if (c.button) {
      EXPECT_TRUE(held.buttons.contains(c.button));
    }
    input.HandleEvent(KeyEvent(c.code, false));
    engine::InputState released = Poll(input);
    EXPECT_TRUE(released.keys.empty());
    EXPECT_TRUE(released.buttons.empty());
    if (c.axis) {
      EXPECT_EQ(released.axes[c.axis], 0.0f);
    }
  }
}

TEST(DesktopInput, SteeringKeysCancelOutAndTheDeviceLiesLevel) {
  DesktopInput input;
  input.HandleEvent(KeyEvent(SDL_SCANCODE_LEFT, true));
  EXPECT_EQ(Poll(input).axes["Horizontal"], -1.0f);
  input.HandleEvent(KeyEvent(SDL_SCANCODE_D, true));
  const engine::InputState both = Poll(input);
  EXPECT_EQ(both.axes.at("Horizontal"), 0.0f);
  EXPECT_EQ(both.axes.at("StickX"), 0.0f);
  EXPECT_EQ(both.acceleration, (engine::Vector3{0, 0, -1}));
}

TEST(DesktopInput, TheLeftButtonIsAFingerWithYUpInDrawablePixels) {
  DesktopInput input;
  input.SetScreen(1440, 2);  // a HiDPI window of 720 points
  input.HandleEvent(MouseButton(100, 60, true));
  engine::InputState s = Poll(input);
  ASSERT_EQ(s.touches.size(), 1u);
  EXPECT_EQ(s.touches[0].position, (engine::Vector2{200, 1320}));
  EXPECT_TRUE(input.PointerHeld());

  input.HandleEvent(MouseButton(100, 60, false, SDL_BUTTON_RIGHT));  // other buttons do nothing
  EXPECT_EQ(Poll(input).touches.size(), 1u);
  input.HandleEvent(MouseButton(110, 60, false));
  EXPECT_TRUE(Poll(input).touches.empty());
  EXPECT_EQ(input.Pointer(), (engine::Vector2{220, 1320}));
  input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_LEAVE));
  EXPECT_FALSE(input.Pointer().has_value());
}

// The orbit camera's look: only a drag with the right button turns it (the left one is
// the finger on the UI), each movement once.
TEST(DesktopInput, ARightButtonDragReportsTheMouseAxesOnce) {
  DesktopInput input;
  auto motion = [](int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 200;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
  };
  input.HandleEvent(motion(50, 0));
  EXPECT_EQ(Poll(input).axes.at("Mouse X"), 0.0f) << "no button held";
  input.HandleEvent(MouseButton(300, 200, true, SDL_BUTTON_RIGHT));
  input.HandleEvent(motion(20, -10));
  input.HandleEvent(motion(10, 0));
  engine::InputState s = Poll(input);
  EXPECT_GT(s.axes.at("Mouse X"), 0.0f);
  EXPECT_GT(s.axes.at("Mouse Y"), 0.0f) << "dragging up looks up, as a mouse's Y does";
  EXPECT_TRUE(s.touches.empty());
  s = Poll(input);
  EXPECT_EQ(s.axes.at("Mouse X"), 0.0f);
}

TEST(DesktopInput, LosingFocusLetsGoOfEveryKey) {
  // Otherwise a key released in another window stays held and the car drives off.
  DesktopInput input;
  input.HandleEvent(KeyEvent(SDL_SCANCODE_UP, true));
  input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  const engine::InputState s = Poll(input);
  EXPECT_TRUE(s.keys.empty());
  EXPECT_EQ(s.axes.at("Throttle"), 0.0f);
}

TEST(DesktopInput, ThroughTheEngineEscapeIsTheBackKey) {
  engine::Engine engine;
  auto desktop = std::make_unique<DesktopInput>();
  DesktopInput& keys = *desktop;
  engine::Input input(engine, std::move(desktop));
  keys.HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE, true));
  engine.Frame(0.02f);
  EXPECT_TRUE(input.BackKeyDown());
  engine.Frame(0.02f);
  EXPECT_FALSE(input.BackKeyDown());  // one edge per press
}

}  // namespace
}  // namespace app
