/*
 * Checks the list that CollectUiDraws returns for small UI trees, without painting any of it. The
 * tests build elements through the fixture, collect the items and look them up by index, so
 * painting order is part of what they check.
 */
#include "render/ui_painter.h"

#include <gtest/gtest.h>

#include "render/ui_fixture.h"
#include "engine/ui/canvas_group.h"
#include "scenes/race_interface_behaviour.h"

namespace render {
namespace {

// Outlines, dots and other kinds also read as "rect", so this shows order and text content but
// cannot tell the other kinds apart.
std::vector<std::string> Texts(const std::vector<UiDrawItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.kind == UiDrawItem::Kind::Text ? i.text : "rect");
  return out;
}

struct UiPainterTest : ::testing::Test, UiFixture {
  // The text doubles as the object's name. The component is returned by reference so a test can go
  // on to change its size, alignment or active state.
  engine::Text& Label(engine::GameObject& parent, const std::string& text, engine::Rect at) {
    auto& t = Element(text, parent, at).AddComponent<engine::Text>();
    t.text = text;
    return t;
  }
};

TEST_F(UiPainterTest, PaintsCanvasesBottomFirstAndTreesInDrawingOrder) {
  engine::GameObject& top = engine.ActiveScene().CreateObject("Popup");
  auto& popup = top.AddComponent<engine::Canvas>();
  top.AddComponent<engine::RectTransform>();
  popup.sortingOrder = 5;
  Label(top, "over", {0, 0, 100, 20});
  engine::Button& play = MakeButton("Play", {10, 10, 200, 50});
  Label(play.gameObject(), "Play", {0, 0, 200, 50});
  Label(canvasObject, "hidden", {0, 0, 10, 10}).gameObject().SetActive(false);
  Label(canvasObject, "", {0, 0, 10, 10});
  // The one "rect" is the button's image, followed by its label as a child. The inactive label and
  // the empty one leave no item, and the canvas with sorting order 5 comes last.
  EXPECT_EQ(Texts(CollectUiDraws(engine)), (std::vector<std::string>{"rect", "Play", "over"}));
}

TEST_F(UiPainterTest, ColoursAreWhatThePlayerSeesAndSizesFollowTheScaler) {
  canvas->scaler.enabled = true;
  canvas->scaler.referenceResolution = {640, 360};  // shown at 1280 x 720: twice the size
  engine::Button& button = MakeButton("Go", {10, 10, 100, 50});
  auto& image = *button.gameObject().GetComponent<engine::Image>();
  image.SetColor({0.2f, 0.4f, 1.0f, 1});
  button.PointerDown();
  engine::Text& label = Label(canvasObject, "3", {0, 100, 50, 50});
  label.fontSize = 20;
  label.alignment = engine::TextAnchor::MiddleCenter;
  // The group sits on the canvas object, above both elements, so its fade has to reach them
  // through the hierarchy.
  canvasObject.AddComponent<engine::CanvasGroup>().alpha = 0.5f;

  const auto items = CollectUiDraws(engine);
  ASSERT_EQ(items.size(), 2u);
  const engine::Color pressed = button.Colors().pressed;
  // The image's blue is 1, so the product with the tint is the tint itself; red shows the
  // multiplication with 0.2.
  EXPECT_FLOAT_EQ(items[0].color.b, pressed.b);
  EXPECT_FLOAT_EQ(items[0].color.r, 0.2f * pressed.r);
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_EQ(items[0].rect, (engine::Rect{20, 20, 200, 100}));
  // The scale of two applies to font sizes as well as rects: 20 becomes 40.
  EXPECT_FLOAT_EQ(items[1].fontSize, 40);
  EXPECT_EQ(items[1].alignment, engine::TextAnchor::MiddleCenter);
}

TEST_F(UiPainterTest, AFilledBarShowsItsFillAndAClearElementIsSkipped) {
  auto& bar = Element("Fuel", canvasObject, {0, 0, 200, 20}).AddComponent<engine::Image>();
  bar.SetFillAmount(0.25f);
  Element("Glass", canvasObject, {0, 0, 200, 20}).AddComponent<engine::Image>().SetColor(engine::Color::Clear());
  auto& empty = Element("Empty", canvasObject, {0, 0, 200, 20}).AddComponent<engine::Image>();
  empty.SetFillAmount(0);
  const auto items = CollectUiDraws(engine);
  // Only the quarter-filled bar survives, 200 * 0.25 = 50 wide. The clear image is dropped for its
  // alpha and the empty bar for its zero width.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].rect.width, 50);
}

TEST_F(UiPainterTest, AFocusedControlIsRingedOverItsLabelAndBordersFollowTheImage) {
  engine::Button& play = MakeButton("Play", {100, 100, 200, 50});
  auto& image = *play.gameObject().GetComponent<engine::Image>();
  image.cornerRadius = 8;
  image.outlineWidth = 2;
  image.outlineColor = {0, 1, 0, 1};
  Label(play.gameObject(), "Play", {0, 0, 200, 50});
  play.SetFocused(true);
  const auto items = CollectUiDraws(engine);
  // In order: the image's fill, its border, the label, and the focus ring above them all.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Rect);
  EXPECT_FLOAT_EQ(items[0].rounding, 8);
  EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Outline);
  EXPECT_FLOAT_EQ(items[1].color.g, 1);
  EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
  EXPECT_EQ(items[3].kind, UiDrawItem::Kind::Outline);
  EXPECT_FLOAT_EQ(items[3].color.r, kFocusRing.r);
  // The ring grows by 4 on each side: 100 - 4 = 96, 200 + 8 = 208 and 50 + 8 = 58.
  EXPECT_EQ(items[3].rect, (engine::Rect{96, 96, 208, 58})) << "the ring sits just outside the control";
  play.SetFocused(false);
  // Losing the focus removes the ring alone; the image's own border stays.
  EXPECT_EQ(CollectUiDraws(engine).size(), 3u);
}

}  // namespace
}  // namespace render

namespace render {
namespace {

TEST_F(UiPainterTest, AMiniMapDrawsItsOutlineAndTheCarWithinItsRect) {
  engine::GameObject& car = engine.ActiveScene().CreateObject("Redirar");
  // The track is a ground plan, so its second coordinate is compared with the car's z, not its
  // height y.
  car.transform().SetPosition({50, 0, 100});
  engine::GameObject& map = Element("MiniMap", canvasObject, {100, 100, 200, 200});
  map.AddComponent<Race::MiniMap>(std::vector<engine::Vector2>{{0, 0}, {100, 0}, {100, 200}, {0, 200}}, &car);
  engine.Frame(0.02f);
  std::vector<UiDrawItem> items = CollectUiDraws(engine);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Polyline);
  // Four corners give four points: the loop is closed by the item's flag, not by repeating the
  // first point.
  ASSERT_EQ(items[0].points.size(), 4u);
  for (const auto& p : items[0].points) {
    EXPECT_GE(p.x, 100);
    EXPECT_LE(p.x, 300);
    EXPECT_GE(p.y, 100);
    EXPECT_LE(p.y, 300);
  }
  EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Dot);
  // The car at the middle of a 100 x 200 track sits at the middle of the square map.
  EXPECT_FLOAT_EQ(items[1].points[0].x, 200);
  EXPECT_FLOAT_EQ(items[1].points[0].y, 200);
}

}  // namespace
}  // namespace render
