/*
 * Drives the navigator through whole engine frames with scripted keys and gamepad buttons, then
 * checks where the focus landed and which buttons were clicked. The fixture builds the engine, the
 * input, the navigator and a menu of five buttons, each of which adds its name to `clicks`. The
 * tests add popups, a slider or a HUD canvas on top and compare FocusedName with the expected
 * control. The scaler stays off, so the rects given here are also screen pixels.
 */
#include "engine/ui/focus_navigator.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace engine {
namespace {

// A 1280 x 720 screen with a 2 x 2 grid of buttons and a wide one under them:
//   [Race]    [Shop]
//   [Options] [Quit]
//   [     Profile     ]
class FocusNavigatorTest : public ::testing::Test {
 protected:
  FocusNavigatorTest() {
    auto source = std::make_unique<ScriptedInput>();
    // The input takes ownership of the source in the next line; this raw pointer stays for
    // scripting keys and is good as long as the input lives.
    keys = source.get();
    input = std::make_unique<Input>(engine, std::move(source));
    // Made after the input, so its frame-start handler sees the keys of the same frame.
    navigator = std::make_unique<FocusNavigator>(engine);
    canvas = &MakeCanvas("Menu", 0);
    for (auto [name, at] : std::initializer_list<std::pair<const char*, Rect>>{{"Race", {100, 500, 300, 100}},
                                                                              {"Shop", {500, 500, 300, 100}},
                                                                              {"Options", {100, 350, 300, 100}},
                                                                              {"Quit", {500, 350, 300, 100}},
                                                                              {"Profile", {100, 200, 700, 100}}})
      MakeButton(name, canvas->gameObject(), at);
  }

  Canvas& MakeCanvas(const std::string& name, int order) {
    GameObject& o = engine.ActiveScene().CreateObject(name);
    auto& c = o.AddComponent<Canvas>();
    c.sortingOrder = order;
    o.AddComponent<RectTransform>();
    return c;
  }
  GameObject& Element(const std::string& name, GameObject& parent, Rect at) {
    GameObject& o = engine.ActiveScene().CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    // With anchors and pivot at the bottom left, anchoredPosition is the element's corner and
    // sizeDelta its full size, so `at` can be used directly.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {at.x, at.y};
    rect.sizeDelta = {at.width, at.height};
    return o;
  }
  Button& MakeButton(const std::string& name, GameObject& parent, Rect at) {
    GameObject& o = Element(name, parent, at);
    // The raycast hits graphics, not controls: without an image the button would not be found at
    // its own centre and could never take the focus.
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    b.onClick.Subscribe([this, name] { clicks.push_back(name); });
    return b;
  }
  // Taps each key for one frame, with a frame between taps so each is a new press.
  void Tap(std::initializer_list<Key> sequence) {
    for (Key k : sequence) {
      keys->TapKey(k);
      engine.Frame(0.016f);
      engine.Frame(0.016f);
    }
  }
  std::string FocusedName() const {
    return navigator->Focused() ? navigator->Focused()->gameObject().Name() : "";
  }

  // Declared first and so destroyed last: the navigator's destructor still unsubscribes from it.
  Engine engine;
  ScriptedInput* keys = nullptr;
  std::unique_ptr<Input> input;
  std::unique_ptr<FocusNavigator> navigator;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(FocusNavigatorTest, ArrowsMoveToTheNeighbourTabWrapsInReadingOrderAndReturnPresses) {
  engine.Frame(0.016f);
  EXPECT_EQ(FocusedName(), "") << "no focus until the player navigates";
  Tap({Key::DownArrow});
  EXPECT_EQ(FocusedName(), "Race") << "the first key shows the focus without moving it";
  EXPECT_TRUE(navigator->Focused()->Focused());
  EXPECT_EQ(navigator->Focused()->State(), SelectionState::Highlighted);

  // The second Right stays on Shop, as no centre lies further right. Up from Profile is a tie:
  // Options and Quit both have a gap of 50 and a centre 200 to the side, scoring 50 + 2 * 200 =
  // 450, and Options comes first in reading order.
  const std::vector<std::pair<Key, std::string>> moves{
      {Key::RightArrow, "Shop"}, {Key::RightArrow, "Shop"},     {Key::DownArrow, "Quit"},
      {Key::LeftArrow, "Options"}, {Key::DownArrow, "Profile"}, {Key::UpArrow, "Options"},
      {Key::Tab, "Quit"},        {Key::Tab, "Profile"},          {Key::Tab, "Race"}};
  for (const auto& [key, expected] : moves) {
    Tap({key});
    EXPECT_EQ(FocusedName(), expected);
  }
  // Held across the tap, so Tab steps back from Race, the first control, and wraps to the last.
  keys->PressKey(Key::LeftShift);
  Tap({Key::Tab});
  keys->ReleaseKey(Key::LeftShift);
  EXPECT_EQ(FocusedName(), "Profile");
  EXPECT_TRUE(clicks.empty());
  Tap({Key::Return});
  EXPECT_EQ(clicks, std::vector<std::string>{"Profile"});
}

TEST_F(FocusNavigatorTest, APopupOverlayTakesTheFocusAndTheScreenBelowIsOutOfReach) {
  // The first tap only shows the focus on Race; the second moves it to Options.
  Tap({Key::DownArrow, Key::DownArrow});
  ASSERT_EQ(FocusedName(), "Options");
  Canvas& popup = MakeCanvas("Popup", 10);
  // Made before the popup's buttons so that they draw over it. It covers the centre of each menu
  // button, which takes them all out of the candidates.
  Element("Overlay", popup.gameObject(), {0, 0, 1280, 720}).AddComponent<Image>();
  MakeButton("No", popup.gameObject(), {400, 300, 200, 80});
  MakeButton("Yes", popup.gameObject(), {700, 300, 200, 80});
  engine.Frame(0.016f);
  EXPECT_EQ(FocusedName(), "No") << "a navigating player finds the focus on the popup";
  // Up finds nothing because No and Yes share a row, Right moves to Yes, and Return presses it.
  Tap({Key::UpArrow, Key::RightArrow, Key::Return});
  EXPECT_EQ(FocusedName(), "Yes");
  EXPECT_EQ(clicks, std::vector<std::string>{"Yes"});

  // The earlier place on Options is not remembered; the focus restarts at the first control in
  // reading order.
  popup.gameObject().SetActive(false);
  engine.Frame(0.016f);
  EXPECT_EQ(FocusedName(), "Race") << "back on the screen once the popup goes";
}

TEST_F(FocusNavigatorTest, GamepadButtonsNavigateSlidersTakeSidewaysKeysAndHudCanvasesAreSkipped) {
  GameObject& volumeObject = Element("Volume", canvas->gameObject(), {100, 50, 700, 60});
  volumeObject.AddComponent<Image>();
  auto& volume = volumeObject.AddComponent<Slider>();
  volume.SetValue(0.5f);
  Canvas& hud = MakeCanvas("Hud", 20);
  // Pause responds and is top-most at its centre, so this flag alone keeps it out of the
  // candidates.
  hud.navigation = false;
  MakeButton("Pause", hud.gameObject(), {1180, 620, 80, 80});

  // The first press shows Race; the other three go down through Options and Profile to the slider.
  for (const char* button : {"UiDown", "UiDown", "UiDown", "UiDown"}) {
    keys->TapButton(button);
    engine.Frame(0.016f);
    engine.Frame(0.016f);
  }
  EXPECT_EQ(FocusedName(), "Volume");
  // Three steps up and one down, 0.05 each, take 0.5 to 0.6.
  Tap({Key::RightArrow, Key::RightArrow, Key::LeftArrow, Key::RightArrow});
  EXPECT_FLOAT_EQ(volume.Value(), 0.6f);
  EXPECT_EQ(FocusedName(), "Volume");
  // Six controls can take focus, so eight Tabs from Volume, at index 5, end at (5 + 8) % 6 = 1,
  // which is Shop. The submit below then clicks it once.
  for (int i = 0; i < 8; ++i) Tap({Key::Tab});
  for (Selectable* s : navigator->Candidates()) EXPECT_NE(s->gameObject().Name(), "Pause");
  keys->TapButton("UiSubmit");
  engine.Frame(0.016f);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(FocusNavigatorTest, AControlWithItsOwnKeyIsPressedOnceWhenFocusedToo) {
  auto* race = engine.ActiveScene().Find("Race")->GetComponent<Button>();
  // A popup button bound to Return, as the race's popups do.
  engine.beginFrame.Subscribe([&] {
    // On the Return frame Race is pressed twice, by the navigator and by this handler, yet only
    // one click is expected.
    if (Input::Current()->GetKeyDown(Key::Return)) race->Press();
  });
  Tap({Key::Tab});
  ASSERT_EQ(FocusedName(), "Race");
  Tap({Key::Return});
  EXPECT_EQ(clicks, std::vector<std::string>{"Race"});
  race->Press();
  race->Press();
  EXPECT_EQ(clicks.size(), 3u) << "code pressing between frames is never merged";
}

}  // namespace
}  // namespace engine
