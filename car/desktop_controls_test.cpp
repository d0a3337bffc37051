#include "car/desktop_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Race {
namespace {

using engine::Key;

struct TiltFixture {
  explicit TiltFixture(DesktopControlsSettings settings = {}) {
    auto keys = std::make_unique<engine::ScriptedInput>();
    script = keys.get();
    tilt = std::make_unique<DesktopTilt>(std::move(keys), clock, std::move(settings));
  }
  // Polls `frames` frames of 20 ms; returns the last acceleration.
  engine::Vector3 Run(int frames) {
    clock.unscaledDeltaTime = 0.02f;
    engine::InputState state;
    for (int i = 0; i < frames; ++i) tilt->Poll(state);
    return state.acceleration;
  }
  engine::Time clock;
  engine::ScriptedInput* script;
  std::unique_ptr<DesktopTilt> tilt;
};

TEST(DesktopTilt, ArrowKeysTiltUpToTheLimitAndLevelOutGentlyWhenLetGo) {
  DesktopControlsSettings settings;
  settings.maxTilt = 0.6f;
  settings.tiltRate = 2.0f;
  settings.returnRate = 1.0f;
  TiltFixture f(settings);
  EXPECT_EQ(f.Run(1), (engine::Vector3{0, 0, -1}));  // level, screen up

  f.script->PressKey(Key::RightArrow);
  EXPECT_NEAR(f.Run(5).x, 0.2f, 1e-5f);  // 0.1 s at 2 g/s
  const engine::Vector3 full = f.Run(20);
  EXPECT_FLOAT_EQ(full.x, 0.6f);
  EXPECT_NEAR(full.Magnitude(), 1.0f, 1e-5f);  // still one g, only turned

  f.script->ReleaseKey(Key::RightArrow);
  EXPECT_NEAR(f.Run(10).x, 0.4f, 1e-5f);  // half the rate it rose at
  EXPECT_NEAR(f.Run(19).x, 0.02f, 1e-5f);
  EXPECT_FLOAT_EQ(f.Run(5).x, 0.0f);  // settles on level, never past it

  f.script->PressKey(Key::RightArrow);
  f.Run(10);
  f.script->ReleaseKey(Key::RightArrow);
  f.script->PressKey(Key::LeftArrow);  // straight across at the tilt rate
  EXPECT_NEAR(f.Run(10).x, 0.0f, 1e-5f);
  EXPECT_NEAR(f.Run(30).x, -0.6f, 1e-5f);
  f.script->PressKey(Key::RightArrow);  // both held: back to level
  EXPECT_NEAR(f.Run(30).x, -0.0f, 1e-5f);
}

TEST(DesktopTilt, AStickOutsideItsDeadZoneSetsTheTiltAndWinsOverTheKeys) {
  TiltFixture f;
  f.script->PressKey(Key::LeftArrow);
  f.script->SetAxis("StickX", 0.5f);
  EXPECT_FLOAT_EQ(f.Run(1).x, 0.5f);
  f.script->SetAxis("StickX", 3.0f);  // a stick that reports past its end
  EXPECT_FLOAT_EQ(f.Run(1).x, 1.0f);
  f.script->ReleaseKey(Key::LeftArrow);
  f.script->SetAxis("StickX", 0.05f);  // resting in the dead zone: the keys' rule again
  EXPECT_NEAR(f.Run(1).x, 1.0f - 1.5f * 0.02f, 1e-5f);
}

TEST(DesktopControlsSettings, ReadsTheShippedBindingsAndRefusesBadEntries) {
  const DesktopControlsSettings shipped = DesktopControlsSettings::Load();
  EXPECT_THAT(shipped.buttons.at("Throttle"), ::testing::ElementsAre(Key::UpArrow, Key::W));
  EXPECT_THAT(shipped.buttons.at("Kers"), ::testing::ElementsAre(Key::Space));
  EXPECT_THAT(shipped.tiltLeft, ::testing::ElementsAre(Key::LeftArrow, Key::A));

  EXPECT_EQ(ParseKey("Q"), Key::Q);
  EXPECT_EQ(ParseKey("Alpha7"), Key::Alpha7);
  EXPECT_EQ(ParseKey("q"), std::nullopt);
  for (const char* bad : {R"({"buttons": {"Kers": ["Spacebar"]}})", R"({"buttons": {"Kers": "Space"}})",
                          R"({"tilt": {"tiltRate": -1}})", R"({"tilt": {"left": [3]}})", "[1, 2]", "{"}) {
    EXPECT_THROW(DesktopControlsSettings::Parse(bad), std::invalid_argument) << bad;
  }
  try {
    DesktopControlsSettings::Parse(R"({"buttons": {"Kers": ["Spacebar"]}})");
  } catch (const std::invalid_argument& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Spacebar"));
  }
  // A missing file leaves the built-in tilt and no key bound to any button.
  const DesktopControlsSettings fallback = DesktopControlsSettings::Load("controls/none.json");
  EXPECT_TRUE(fallback.buttons.empty());
  EXPECT_FLOAT_EQ(fallback.maxTilt, 1.0f);
}

// A button bound to Return, as the first-lap pages' "next" is: one tap is one press,
// whether or not the focus navigator has the button focused (it presses a focused
// button on Return itself).
TEST(ButtonKeyBinding, OneTapOfReturnPressesOnceFocusedOrNot) {
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    engine::Engine engine;
    auto source = std::make_unique<engine::ScriptedInput>();
    engine::ScriptedInput* keys = source.get();
    engine::Input input(engine, std::move(source));
    engine::FocusNavigator navigator(engine);
    engine::GameObject& canvas = engine.ActiveScene().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>();
    engine::GameObject& next = engine.ActiveScene().CreateObject("Next", &canvas);
    auto& rect = next.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {200, 60};
    next.AddComponent<engine::Image>();
    auto& button = next.AddComponent<engine::Button>();
    int presses = 0;
    button.onClick.Subscribe([&] { ++presses; });
    next.AddComponent<ButtonKeyBinding>(std::vector<Key>{Key::Return});
    engine.Frame(0.016f);
    if (focused) navigator.Focus(&button);
    keys->TapKey(Key::Return);
    for (int i = 0; i < 4; ++i) engine.Frame(0.016f);
    EXPECT_EQ(presses, 1);
  }
}

}  // namespace
}  // namespace Race
