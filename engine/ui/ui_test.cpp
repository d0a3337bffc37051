/*
 * Drives the UI controls through direct calls such as Press, PointerDown, Type, DragTo and Scroll,
 * then checks their state, their colours and the events they report. The fixture gives each test a
 * fresh engine with one canvas, and the test builds its own tree of elements under it. Handlers
 * append to local vectors, so a check on a vector covers the order of events and also the absence
 * of unwanted ones. Some effects must show at once, while others are checked only after
 * engine.Frame has run, so the place of a Frame call is part of what a test asserts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A 1280 x 720 canvas; elements are placed by their bottom-left corner and size.
class UiTest : public ::testing::Test {
 protected:
  // The initialiser list uses engine to create the canvas object, which works because engine is
  // declared before canvasObject and members are built in that order.
  UiTest() : canvasObject(engine.ActiveScene().CreateObject("Canvas")) {
    canvas = &canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<RectTransform>();
  }

  GameObject& Element(const std::string& name, GameObject& parent, Rect at) {
    GameObject& o = engine.ActiveScene().CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    // With anchors and pivot all at zero, the position is the offset between the bottom-left
    // corners of parent and element. A nested element is therefore placed relative to its parent,
    // not to the canvas.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {at.x, at.y};
    rect.sizeDelta = {at.width, at.height};
    return o;
  }
  Button& MakeButton(const std::string& name, GameObject& parent, Rect at) {
    GameObject& o = Element(name, parent, at);
    // Tests read targetGraphic without ever setting it, so they count on the button taking up the
    // image on its own object.
    o.AddComponent<Image>();
    return o.AddComponent<Button>();
  }

  Engine engine;
  GameObject& canvasObject;
  Canvas* canvas;
};

TEST_F(UiTest, RectsFollowAnchorsPivotAndTheCanvasScale) {
  GameObject& panel = Element("Panel", canvasObject, {});
  // The insets run left, bottom, right, top: 1280 - 40 - 40 leaves a width of 1200, and 720 - 20 -
  // 100 a height of 600.
  panel.GetComponent<RectTransform>()->Stretch(40, 20, 40, 100);
  GameObject& close = Element("Close", panel, {});
  auto& rect = *close.GetComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};  // pinned to the top right
  rect.sizeDelta = {200, 100};
  // The panel's top right corner is at (1240, 620). Moving in by 10 each way puts the pivot at
  // (1230, 610), and taking off the 200 x 100 size gives the corner (1030, 510).
  rect.anchoredPosition = {-10, -10};
  EXPECT_EQ(panel.GetComponent<RectTransform>()->CanvasRect(), (Rect{40, 20, 1200, 600}));
  EXPECT_EQ(rect.CanvasRect(), (Rect{1030, 510, 200, 100}));
  EXPECT_EQ(rect.ScreenRect(), rect.CanvasRect());

  // Laid out for 640 x 360 and shown on 1280 x 720: everything doubles on screen.
  canvas->scaler = {true, {640, 360}, 0};
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
  EXPECT_EQ(canvas->Size(), (Vector2{640, 360}));
  // The panel keeps its insets on the smaller canvas, so it becomes 560 x 240 with its top right
  // at (600, 260); from there 10 and the size come off as before.
  EXPECT_EQ(rect.CanvasRect(), (Rect{390, 150, 200, 100}));
  EXPECT_EQ(rect.ScreenRect(), (Rect{780, 300, 400, 200}));

  // Matching height on a wide screen.
  canvas->SetScreenSize({1600, 720});
  canvas->scaler = {true, {800, 600}, 1};
  // Height decides: 720 / 600 is 1.2, where matching the width would give 1600 / 800 = 2.
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.2f);
}

TEST_F(UiTest, PressingAButtonRunsSceneActionsThenCodeActions) {
  auto& label = Element("Label", canvasObject, {0, 0, 100, 30}).AddComponent<Text>();
  Button& start = MakeButton("Start", canvasObject, {0, 0, 100, 30});
  std::vector<std::string> order;
  start.onClick += [&] { order.push_back("scene"); };
  start.onClickAdded += [&] { order.push_back("code"); };
  // ReplaceAll clears only the list it is called on: "code" goes, while the "scene" handler on
  // onClick stays and still runs first.
  start.onClickAdded.ReplaceAll([&] {
    order.push_back("replaced");
    label.text = "ok, race!";
  });
  start.onPointerDown += [&] { order.push_back("down"); };
  start.onPointerUp += [&] { order.push_back("up"); };
  engine.Frame(0.02f);
  EXPECT_TRUE(start.Press());
  EXPECT_THAT(order, ElementsAre("down", "up", "scene", "replaced"));
  EXPECT_EQ(label.text, "ok, race!");
}

TEST_F(UiTest, AButtonRefusesPressesItCannotTake) {
  struct Case {
    const char* blocker;
    // Each case applies a single blocker, through whichever of the three arguments it needs, so a
    // failure points to one cause.
    std::function<void(Button&, GameObject& holder, CanvasGroup& group)> apply;
  };
  const Case cases[] = {
      {"not interactable", [](Button& b, GameObject&, CanvasGroup&) { b.SetInteractable(false); }},
      {"component disabled", [](Button& b, GameObject&, CanvasGroup&) { b.SetEnabled(false); }},
      {"object inactive", [](Button&, GameObject& holder, CanvasGroup&) { holder.SetActive(false); }},
      {"group not interactable", [](Button&, GameObject&, CanvasGroup& g) { g.interactable = false; }},
      {"group lets pointer events through", [](Button&, GameObject&, CanvasGroup& g) { g.blocksRaycasts = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocker);
    // A new engine for each case keeps one blocker from carrying over into the next.
    Engine local;
    GameObject& root = local.ActiveScene().CreateObject("Canvas");
    root.AddComponent<Canvas>();
    auto& group = root.AddComponent<CanvasGroup>();
    GameObject& holder = local.ActiveScene().CreateObject("Holder", &root);
    GameObject& o = local.ActiveScene().CreateObject("Button", &holder);
    auto& image = o.AddComponent<Image>();
    auto& button = o.AddComponent<Button>();
    int clicks = 0;
    button.onClick += [&] { ++clicks; };
    // A frame runs before the blocker and another after it, so Disabled is reached by a control
    // that was already running and is not just its starting state.
    local.Frame(0.02f);
    c.apply(button, holder, group);
    local.Frame(0.02f);
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_FALSE(button.Press());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.State(), SelectionState::Disabled);
    // The disabled component and the inactive holder skip the tint check; for those two only the
    // state and the refused press are asserted.
    if (button.IsActiveAndEnabled()) {
      EXPECT_EQ(image.Tint(), button.Colors().disabled);
    }
  }
}

TEST_F(UiTest, AGroupIgnoringItsParentsLetsItsControlsWorkAgain) {
  auto& outer = canvasObject.AddComponent<CanvasGroup>();
  outer.interactable = false;
  outer.alpha = 0.5f;
  GameObject& popup = Element("Popup", canvasObject, {0, 0, 500, 500});
  auto& inner = popup.AddComponent<CanvasGroup>();
  Button& ok = MakeButton("Ok", popup, {10, 10, 50, 50});
  EXPECT_FALSE(ok.IsInteractable());
  // No frame runs between this and the press, so the groups have to be consulted at the moment of
  // the press.
  inner.ignoreParentGroups = true;
  EXPECT_TRUE(ok.Press());
  // The two alphas are equal on purpose: 0.5 is the inner group alone, and the outer one
  // multiplied in would give 0.25.
  inner.alpha = 0.5f;
  EXPECT_FLOAT_EQ(ok.targetGraphic->DisplayedColor().a, 0.5f);  // the outer fade no longer applies
}

TEST_F(UiTest, ColourStatesTintTheImageWithoutTouchingItsOwnColour) {
  Button& button = MakeButton("Shop", canvasObject, {0, 0, 100, 40});
  auto& image = *button.gameObject().GetComponent<Image>();
  ColorBlock colors;
  colors.normal = {1, 1, 1, 1};
  colors.highlighted = {0.9f, 0.9f, 0.9f, 1};
  colors.pressed = {0.5f, 0.5f, 0.5f, 1};
  colors.disabled = {0.2f, 0.2f, 0.2f, 0.5f};
  button.SetColors(colors);
  image.SetColor({1, 0, 0, 0.5f});
  // The alpha of 1 passed here is ignored and the 0.5 set before it stays.
  image.SetColorKeepAlpha({0, 1, 0, 1});
  EXPECT_EQ(image.GetColor(), (Color{0, 1, 0, 0.5f}));

  std::vector<Color> tints;
  // Each tint is read straight after its event with no frame in between, so a state change has to
  // recolour the image immediately.
  button.PointerEnter();
  tints.push_back(image.Tint());
  button.PointerDown();
  tints.push_back(image.Tint());
  button.PointerUp(false);  // dragged off: no click, back to highlighted
  tints.push_back(image.Tint());
  button.PointerExit();
  tints.push_back(image.Tint());
  EXPECT_THAT(tints, ElementsAre(colors.highlighted, colors.pressed, colors.highlighted, colors.normal));
  EXPECT_EQ(image.DisplayedColor(), (Color{0, 1, 0, 0.5f}));

  // A group switched off above the button shows as disabled after the frame.
  auto& group = canvasObject.AddComponent<CanvasGroup>();
  group.interactable = false;
  group.alpha = 0.5f;
  engine.Frame(0.02f);
  EXPECT_EQ(image.Tint(), colors.disabled);
  // Own colour, tint and group alpha multiply: green is 1 x 0.2, and alpha is 0.5 x 0.5 x 0.5 =
  // 0.125.
  EXPECT_EQ(image.DisplayedColor(), (Color{0, 0.2f, 0, 0.125f}));
  EXPECT_EQ(image.GetColor(), (Color{0, 1, 0, 0.5f}));
}

TEST_F(UiTest, ImagesKeepSpriteFillAndMaterialProperties) {
  auto& image = Element("Fuel", canvasObject, {}).AddComponent<Image>();
  image.sprite = "Customizations/CarDecals/redirar_decalA_R";
  // Amounts outside 0..1 are clamped to the nearer end, not refused.
  image.SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 1);
  image.SetFillAmount(-1);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0);
  image.SetMaterialFloat("_Dissolve", 0.25f);
  EXPECT_FLOAT_EQ(image.GetMaterialFloat("_Dissolve"), 0.25f);
  EXPECT_FALSE(image.HasMaterialFloat("_Glow"));
  // A property that was never set reads as the fallback the caller passes.
  EXPECT_FLOAT_EQ(image.GetMaterialFloat("_Glow", 2), 2);
}

TEST_F(UiTest, ToggleAndSliderReportChangesOnly) {
  GameObject& box = Element("Ghosts", canvasObject, {0, 0, 30, 30});
  auto& check = Element("Check", box, {0, 0, 30, 30}).AddComponent<Image>();
  box.AddComponent<Image>();
  auto& toggle = box.AddComponent<Toggle>();
  toggle.checkmark = &check;
  std::vector<bool> toggled;
  toggle.onValueChanged += [&](bool on) { toggled.push_back(on); };
  // This turns the toggle on and shows the checkmark but records nothing. The press then reports
  // false, SetIsOn(false) changes nothing and stays silent, and the last call reports true.
  toggle.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check.Enabled());
  EXPECT_TRUE(toggle.Press());
  toggle.SetIsOn(false);
  toggle.SetIsOn(true);
  EXPECT_THAT(toggled, ElementsAre(false, true));
  EXPECT_TRUE(check.Enabled());

  GameObject& bar = Element("Volume", canvasObject, {100, 0, 200, 20});
  auto& fill = Element("Fill", bar, {100, 0, 200, 20}).AddComponent<Image>();
  auto& slider = bar.AddComponent<Slider>();
  slider.fill = &fill;
  std::vector<float> values;
  slider.onValueChanged += [&](float v) { values.push_back(v); };
  slider.SetRange(0, 10);
  slider.SetWholeNumbers(true);
  slider.SetValue(3.4f);
  slider.SetValue(3.1f);  // rounds to the same 3
  slider.SetValue(42);
  // The bar spans x 100 to 300, so 150 is 0.25 of the way, or 2.5 in the range 0..10, which rounds
  // up to 3. The fill follows the rounded value: 3 / 10 = 0.3.
  EXPECT_TRUE(slider.DragTo({150, 10}));  // a quarter along
  EXPECT_THAT(values, ElementsAre(3, 10, 3));
  EXPECT_FLOAT_EQ(fill.FillAmount(), 0.3f);
  // NaN has no place in the range, so the slider must drop it and keep its last value.
  slider.SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.Value(), 3);
}

TEST_F(UiTest, InputFieldTypesWithinItsLimitAndContentType) {
  GameObject& field = Element("Nickname", canvasObject, {0, 0, 200, 30});
  auto& shown = Element("Text", field, {0, 0, 200, 30}).AddComponent<Text>();
  auto& hint = Element("Placeholder", field, {0, 0, 200, 30}).AddComponent<Text>();
  auto& input = field.AddComponent<InputField>();
  input.textComponent = &shown;
  input.placeholder = &hint;
  input.characterLimit = 5;
  std::vector<std::string> ended;
  input.onEndEdit += [&](const std::string& t) { ended.push_back(t); };
  engine.Frame(0.02f);
  input.Type("ignored");  // not focused
  EXPECT_EQ(input.GetText(), "");
  EXPECT_TRUE(hint.Enabled());
  // Pressing gives the field its focus. Everything typed below depends on that, hence ASSERT.
  ASSERT_TRUE(input.Press());
  // The newline is dropped and does not end the edit, as the next Type still lands. Three
  // characters are in, so the flag and "x" fill the limit of five and "yz" is cut.
  input.Type("Zoë\n");
  input.Type("🏁xyz");
  EXPECT_EQ(input.GetText(), "Zoë🏁x");  // five characters, more than five bytes
  // Backspace removes whole characters: first "x", then all four bytes of the flag.
  input.Backspace();
  input.Backspace();
  // The caret after the text while focused, blinking; the text itself is without it.
  EXPECT_EQ(shown.text, "Zoë|");
  EXPECT_EQ(input.GetText(), "Zoë");
  EXPECT_FALSE(hint.Enabled());
  // Thirty frames of 0.02 s make 0.6 s, which falls in the half second when the caret is hidden.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02f);
  EXPECT_EQ(shown.text, "Zoë") << "off for the second half of each second";
  input.EndEdit();
  EXPECT_THAT(ended, ElementsAre("Zoë"));
  EXPECT_EQ(shown.text, "Zoë");

  // What the field does not take is refused out loud: a character it does not accept,
  // and anything past the limit, as it is typed.
  std::vector<InputRefusal> refused;
  input.onRefused += [&](InputRefusal why) { refused.push_back(why); };
  // The flag is U+1F3C1, above this bound, so it is refused as a character. Of "abc", two letters
  // fill the limit and "c" is refused for the limit.
  input.acceptsCharacter = [](char32_t c) { return c < 0x1F000; };
  ASSERT_TRUE(input.Press());
  input.Type("🏁");
  EXPECT_EQ(input.GetText(), "Zoë");
  input.Type("abc");
  EXPECT_EQ(input.GetText(), "Zoëab");
  EXPECT_THAT(refused, ElementsAre(InputRefusal::Character, InputRefusal::Limit));
  input.EndEdit();

  input.contentType = InputContentType::IntegerNumber;
  // SetText filters as well, without focus: the letter goes, and a minus is kept only at the
  // front. The result is exactly the five characters allowed.
  input.SetText("-12a3-4");
  EXPECT_EQ(input.GetText(), "-1234");
}

TEST_F(UiTest, ScrollViewOffsetsAndNormalizedPosition) {
  GameObject& view = Element("Leaderboard", canvasObject, {0, 0, 300, 400});
  GameObject& list = Element("Rows", view, {0, 0, 300, 1400});
  auto& scroll = view.AddComponent<ScrollView>();
  scroll.viewport = view.GetComponent<RectTransform>();
  scroll.content = list.GetComponent<RectTransform>();
  std::vector<Vector2> changes;
  scroll.onValueChanged += [&](Vector2 p) { changes.push_back(p); };
  scroll.SetNormalizedPosition({0, 1});  // the top
  EXPECT_EQ(scroll.ContentOffset(), (Vector2{0, 0}));
  // The content is 1000 taller than the view. With the tops aligned its bottom lies at 400 - 1400
  // = -1000.
  EXPECT_EQ(list.GetComponent<RectTransform>()->CanvasRect(), (Rect{0, -1000, 300, 1400}));
  scroll.Scroll({50, 250});
  EXPECT_EQ(scroll.ContentOffset(), (Vector2{0, 250}));  // horizontal scrolling is off
  // Normalized y is 1 at the top and falls with the offset: 1 - 250 / 1000 = 0.75.
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0.75f);
  scroll.Scroll({0, 5000});
  EXPECT_EQ(scroll.ContentOffset(), (Vector2{0, 1000}));
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 0);
  EXPECT_EQ(list.GetComponent<RectTransform>()->CanvasRect(), (Rect{0, 0, 300, 1400}));
  // Only the two Scroll calls are reported; the jump to the top is not.
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(UiTest, RaycastFindsTheTopMostElementUnderThePoint) {
  Button& back = MakeButton("Back", canvasObject, {0, 0, 200, 100});
  Button& front = MakeButton("Front", canvasObject, {100, 0, 200, 100});  // drawn later, on top
  auto& label = Element("Label", front.gameObject(), {100, 0, 200, 100}).AddComponent<Text>();
  label.text = "Go";
  // The buttons overlap from x 100 to 200, so 50 meets only Back, while 150 lies in both and must
  // go to Front.
  EXPECT_EQ(UiRaycast({50, 50}).selectable, &back);
  EXPECT_EQ(UiRaycast({150, 50}).selectable, &front);  // the label lets the tap through
  EXPECT_EQ(UiRaycast({500, 500}).graphic, nullptr);

  // A dimmed overlay on a canvas drawn above blocks both.
  GameObject& popupCanvas = engine.ActiveScene().CreateObject("PopupCanvas");
  popupCanvas.AddComponent<Canvas>().sortingOrder = 10;
  popupCanvas.AddComponent<RectTransform>();
  auto& overlay = Element("Overlay", popupCanvas, {0, 0, 1280, 720}).AddComponent<Image>();
  UiHit hit = UiRaycast({150, 50});
  EXPECT_EQ(hit.graphic, &overlay);
  // The overlay has no control of its own, yet it still stops the search, so the button below is
  // not returned.
  EXPECT_EQ(hit.selectable, nullptr);

  // Fading out, the overlay lets events through again; a disabled button is hit but takes nothing.
  popupCanvas.AddComponent<CanvasGroup>().blocksRaycasts = false;
  front.SetInteractable(false);
  hit = UiRaycast({150, 50});
  EXPECT_EQ(hit.graphic, front.targetGraphic);
  EXPECT_EQ(hit.selectable, nullptr);
  // Disabled, Front still shielded Back from the tap; inactive, it no longer counts and Back is
  // found.
  front.gameObject().SetActive(false);
  EXPECT_EQ(UiRaycast({150, 50}).selectable, &back);
}

}  // namespace
}  // namespace engine
