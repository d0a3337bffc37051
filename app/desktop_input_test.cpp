#include "app/desktop_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/pointer_router.h"
#include "engine/engine.h"
#include "render/ui_fixture.h"

namespace app {
namespace {

using engine::Key;

// The event is zeroed and only the fields HandleEvent reads are filled in.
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

SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// One frame as the window has it: the frame's share of the events, then the report.
engine::InputState Poll(DesktopInput& input) {
  input.Advance();
  engine::InputState s;
  input.Poll(s);
  return s;
}

// The desktop as the game reads it: the window's events, each frame's share, the engine's input.
struct ThroughTheEngine {
  ThroughTheEngine() {
    auto owned = std::make_unique<DesktopInput>();
    desktop = owned.get();
    input = std::make_unique<engine::Input>(engine, std::move(owned));
  }
  void Frame() {
    desktop->Advance();
    engine.Frame(0.02f);
  }
  engine::Engine engine;
  DesktopInput* desktop;
  std::unique_ptr<engine::Input> input;
};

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
      {SDL_SCANCODE_R, Key::R, nullptr, "Restart"},           {SDL_SCANCODE_ESCAPE, Key::Escape, nullptr, nullptr},
      {SDL_SCANCODE_0, Key::Alpha0, nullptr, nullptr},        {SDL_SCANCODE_7, Key::Alpha7, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    ThroughTheEngine game;
    const engine::Input& input = *game.input;
    game.desktop->HandleEvent(KeyEvent(c.code, true));
    game.Frame();
    EXPECT_TRUE(input.GetKey(c.key));
    if (c.axis) {
      EXPECT_EQ(input.GetAxis(c.axis), 1.0f);
    }
    if (c.button) {
      EXPECT_TRUE(input.GetButton(c.button));
    }
    game.desktop->HandleEvent(KeyEvent(c.code, false));
    game.Frame();
    EXPECT_FALSE(input.AnyKey()) << "no key or button left held";
    if (c.axis) {
      EXPECT_EQ(input.GetAxis(c.axis), 0.0f);
    }
  }
}

TEST(DesktopInput, SteeringKeysCancelOutAndTheDeviceLiesLevel) {
  ThroughTheEngine game;
  game.desktop->HandleEvent(KeyEvent(SDL_SCANCODE_LEFT, true));
  game.Frame();
  EXPECT_EQ(game.input->GetAxis("Horizontal"), -1.0f);
  game.desktop->HandleEvent(KeyEvent(SDL_SCANCODE_D, true));
  game.Frame();
  EXPECT_EQ(game.input->GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(game.input->GetAxis("StickX"), 0.0f);
  EXPECT_EQ(game.input->Acceleration(), (engine::Vector3{0, 0, -1}));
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
  input.Advance();
  EXPECT_FALSE(input.Pointer().has_value());
}

// The touch buttons come only for a touch screen: SDL plays its fingers as the mouse, marked.
TEST(DesktopInput, AFingerOnATouchScreenIsATouchAndTheMouseIsNot) {
  ThroughTheEngine game;
  game.desktop->HandleEvent(MouseButton(100, 60, true));
  game.desktop->HandleEvent(MouseButton(100, 60, false));
  for (int i = 0; i < 3; ++i) game.Frame();
  EXPECT_FALSE(game.input->TouchArrived());
  SDL_Event finger = MouseButton(300, 200, true);
  finger.button.which = SDL_TOUCH_MOUSEID;
  game.desktop->HandleEvent(finger);
  game.Frame();
  EXPECT_EQ(game.input->TouchCount(), 1);
  EXPECT_TRUE(game.input->TouchArrived());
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
  ThroughTheEngine game;
  game.desktop->HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE, true));
  game.Frame();
  EXPECT_TRUE(game.input->BackKeyDown());
  game.Frame();
  EXPECT_FALSE(game.input->BackKeyDown());  // one edge per press
}

// A tap quicker than a frame (xdotool's, a light finger's) is held for one frame and let
// go in the next, whether from the keyboard or a gamepad; two taps in one frame are two.
TEST(DesktopInput, APressAndReleaseInOneFrameCountOnce) {
  struct Case {
    const char* what;
    SDL_Event down, up;
    std::function<bool(const engine::Input&)> pressed, released;
  };
  auto key = [](Key k) {
    return std::pair<std::function<bool(const engine::Input&)>, std::function<bool(const engine::Input&)>>{
        [k](const engine::Input& in) { return in.GetKeyDown(k); }, [k](const engine::Input& in) { return in.GetKeyUp(k); }};
  };
  auto button = [](std::string name) {
    return std::pair<std::function<bool(const engine::Input&)>, std::function<bool(const engine::Input&)>>{
        [name](const engine::Input& in) { return in.GetButtonDown(name); },
        [name](const engine::Input& in) { return in.GetButtonUp(name); }};
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, SDL_Event down, SDL_Event up, auto edges) {
    cases.push_back({what, down, up, edges.first, edges.second});
  };
  add("Escape", KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_ESCAPE, false), key(Key::Escape));
  add("R", KeyEvent(SDL_SCANCODE_R, true), KeyEvent(SDL_SCANCODE_R, false), key(Key::R));
  add("Return", KeyEvent(SDL_SCANCODE_RETURN, true), KeyEvent(SDL_SCANCODE_RETURN, false), key(Key::Return));
  add("C", KeyEvent(SDL_SCANCODE_C, true), KeyEvent(SDL_SCANCODE_C, false), key(Key::C));
  add("E shifts up", KeyEvent(SDL_SCANCODE_E, true), KeyEvent(SDL_SCANCODE_E, false), button("ShiftUp"));
  add("pad Start", PadButton(SDL_CONTROLLER_BUTTON_START, true), PadButton(SDL_CONTROLLER_BUTTON_START, false),
      key(Key::Escape));
  add("pad A", PadButton(SDL_CONTROLLER_BUTTON_A, true), PadButton(SDL_CONTROLLER_BUTTON_A, false), key(Key::Return));
  add("pad d-pad down", PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
      PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false), button("UiDown"));
  add("pad Y", PadButton(SDL_CONTROLLER_BUTTON_Y, true), PadButton(SDL_CONTROLLER_BUTTON_Y, false), button("Camera"));
  add("pad Back", PadButton(SDL_CONTROLLER_BUTTON_BACK, true), PadButton(SDL_CONTROLLER_BUTTON_BACK, false),
      button("Restart"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThroughTheEngine game;
    const engine::Input& input = *game.input;
    std::vector<std::string> seen;
    auto frame = [&] {
      game.Frame();
      seen.push_back(c.pressed(input) ? "down" : c.released(input) ? "up" : input.AnyKey() ? "held" : "-");
    };
    for (int taps = 1; taps <= 2; ++taps) {
      for (int i = 0; i < taps; ++i) {
        game.desktop->HandleEvent(c.down);
        game.desktop->HandleEvent(c.up);
      }
      for (int i = 0; i < 2 * taps + 1; ++i) frame();
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("down", "up", "-", "down", "up", "down", "up", "-"));
  }
}

// A key held down over the tap of another: each keeps its own edges in the same frames.
TEST(DesktopInput, OnlyTheKeyTappedTwiceWaitsForTheNextFrame) {
  DesktopInput input;
  input.HandleEvent(KeyEvent(SDL_SCANCODE_UP, true));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE, true));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE, false));
  input.HandleEvent(KeyEvent(SDL_SCANCODE_LEFT, true));
  engine::InputState first = Poll(input);
  EXPECT_TRUE(first.keys.contains(Key::UpArrow));
  EXPECT_TRUE(first.keys.contains(Key::Escape));
  EXPECT_FALSE(first.keys.contains(Key::LeftArrow)) << "what came after the held-back release waits with it";
  engine::InputState second = Poll(input);
  EXPECT_TRUE(second.keys.contains(Key::UpArrow));
  EXPECT_FALSE(second.keys.contains(Key::Escape));
  EXPECT_TRUE(second.keys.contains(Key::LeftArrow));
}

// The window's path to the UI: a click whose press and release come between two frames
// presses the button it was made on, once, even when the pointer moved on before the frame.
TEST(DesktopInput, AClickFasterThanAFrameClicksTheButtonUnderIt) {
  render::UiFixture ui;
  ui.MakeButton("Resume", {100, 560, 200, 60});  // y up: 100..160 points from the top
  ui.MakeButton("Quit", {600, 560, 200, 60});
  DesktopInput desktop;
  desktop.SetScreen(720, 1);
  PointerRouter router(ui.engine);
  auto frame = [&] {
    desktop.Advance();
    router.SetPointer(desktop.Pointer(), desktop.PointerHeld());
    ui.engine.Frame(0.02f);
  };
  desktop.HandleEvent(Motion(150, 130));
  desktop.HandleEvent(MouseButton(150, 130, true));
  desktop.HandleEvent(MouseButton(150, 130, false));
  desktop.HandleEvent(Motion(700, 400));
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_THAT(ui.clicks, ::testing::ElementsAre("Resume"));

  // Two quick clicks on the other button, all before one frame.
  for (int i = 0; i < 2; ++i) {
    desktop.HandleEvent(MouseButton(700, 130, true));
    desktop.HandleEvent(MouseButton(700, 130, false));
  }
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_THAT(ui.clicks, ::testing::ElementsAre("Resume", "Quit", "Quit"));
}

}  // namespace
}  // namespace app
