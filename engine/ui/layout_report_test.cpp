// The layout report against small trees whose faults are known, measured with the UI's
// own face: a caption too long for its button, a panel past the window's edge, a list row
// scrolled out of sight (no fault), a clipped row inside its viewport.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_report.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

class LayoutReportTest : public ::testing::Test {
 protected:
  LayoutReportTest() : root(engine.ActiveScene().CreateObject("Canvas")) {
    root.AddComponent<Canvas>().SetScreenSize({800, 600});
    root.AddComponent<RectTransform>();
  }
  GameObject& Element(const std::string& name, GameObject& parent, Rect at, bool background = false) {
    GameObject& o = engine.ActiveScene().CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {at.x, at.y};
    rect.sizeDelta = {at.width, at.height};
    if (background) o.AddComponent<Image>();
    return o;
  }
  Text& Caption(GameObject& parent, const std::string& text, TextAnchor alignment = TextAnchor::MiddleCenter) {
    const Vector2 size = parent.GetComponent<RectTransform>()->sizeDelta;
    auto& t = Element(parent.Name() + "Text", parent, {0, 0, size.x, size.y}).AddComponent<Text>();
    t.text = text;
    t.fontSize = 20;
    t.alignment = alignment;
    return t;
  }
  std::vector<std::string> Faults() {
    std::vector<std::string> out;
    for (const LayoutEntry& e : LayoutFaults(engine, TextMetrics::Ui())) out.push_back(Describe(e));
    return out;
  }
  Engine engine;
  GameObject& root;
};

TEST_F(LayoutReportTest, ACaptionWiderThanItsButtonAndAPanelPastTheWindowAreFaults) {
  GameObject& card = Element("Card", root, {20, 20, 400, 300}, true);
  GameObject& ok = Element("Ok", card, {10, 10, 120, 40}, true);
  ok.AddComponent<Button>();
  Caption(ok, "OK");
  GameObject& narrow = Element("Narrow", card, {10, 60, 120, 40}, true);
  narrow.AddComponent<Button>();
  Caption(narrow, "Restart the race from the lights");
  // A full-width page laid out for a wider window.
  GameObject& page = Element("Page", root, {-100, 400, 1000, 150}, true);
  Caption(page, "Lap analysis", TextAnchor::MiddleLeft);
  const auto faults = Faults();
  ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("text Canvas/Card/Narrow/NarrowText"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("outside its panel Canvas/Card/Narrow"), std::string::npos) << faults[0];
  EXPECT_EQ(faults[1].find("text Canvas/Page/PageText"), 0u) << faults[1];
  EXPECT_NE(faults[1].find("outside the window"), std::string::npos) << faults[1];
  // The short caption sits in the middle of its button, as wide as the face sets it.
  const auto all = LayoutReport(engine, TextMetrics::Ui());
  const auto okText = std::find_if(all.begin(), all.end(), [](const LayoutEntry& e) { return e.path == "Canvas/Card/Ok/OkText"; });
  ASSERT_NE(okText, all.end());
  EXPECT_NEAR(okText->box.x + okText->box.width / 2, 20 + 10 + 60, 0.5f);
  EXPECT_GT(okText->box.width, 15);
  EXPECT_LT(okText->box.width, 40);
}

TEST_F(LayoutReportTest, WhatScrollsCountsOnlyWhereItsViewportShowsIt) {
  GameObject& list = Element("List", root, {100, 100, 300, 200}, true);
  auto& view = list.AddComponent<ScrollView>();
  view.viewport = list.GetComponent<RectTransform>();
  GameObject& content = Element("Content", list, {0, -400, 300, 600});
  view.content = content.GetComponent<RectTransform>();
  // One row in sight, one half in sight, one far below the viewport.
  for (const auto& [name, y] : {std::pair{"Shown", 500.0f}, {"Half", 390.0f}, {"Hidden", 0.0f}}) {
    GameObject& row = Element(name, content, {0, y, 300, 40}, true);
    Caption(row, name, TextAnchor::MiddleLeft);
  }
  EXPECT_TRUE(Faults().empty()) << ::testing::PrintToString(Faults());
  std::vector<std::string> paths;
  for (const LayoutEntry& e : LayoutReport(engine, TextMetrics::Ui())) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"Canvas/List/Content/Shown/ShownText", "Canvas/List/Content/Half/HalfText"}));
  // The viewport moved off the window's left: its rows go with it.
  list.GetComponent<RectTransform>()->anchoredPosition = {-120, 100};
  EXPECT_EQ(Faults().size(), 2u) << ::testing::PrintToString(Faults());
}

TEST_F(LayoutReportTest, WrappedTextGrowsDownAndAWordTooLongForTheLineOverflows) {
  GameObject& box = Element("Box", root, {0, 0, 200, 200}, true);
  Text& message = Caption(box, "A longer message that breaks over a few lines of this box", TextAnchor::UpperLeft);
  message.wrap = true;
  EXPECT_TRUE(Faults().empty()) << ::testing::PrintToString(Faults());
  const Rect ink = TextInkBox(message.text, {0, 0, 200, 200}, 20, static_cast<int>(TextAnchor::UpperLeft), false, true,
                              TextMetrics::Ui());
  EXPECT_GT(ink.height, 60);  // three lines or more
  EXPECT_FLOAT_EQ(ink.y + ink.height, 200);
  message.text = "Supercalifragilisticexpialidocious";
  EXPECT_EQ(Faults().size(), 1u);
}

TEST(TextMetrics, UndrawableCharactersAreTheOnesOutsideTheFacesRanges) {
  const TextMetrics& metrics = TextMetrics::Ui();
  for (const char32_t c : {U'a', U'Z', U'é', U'ß', U'€', U'★'}) EXPECT_TRUE(metrics.CanDraw(c)) << static_cast<int>(c);
  for (const char32_t c : {U'😀', U'中', U'ж'}) EXPECT_FALSE(metrics.CanDraw(c)) << static_cast<int>(c);
  EXPECT_EQ(DecodeUtf8("aé😀"), U"aé😀");
  EXPECT_EQ(DecodeUtf8("a\xff"), std::u32string(U"a\uFFFD"));
  // Bold sets wider, and twice the size twice as wide.
  EXPECT_GT(metrics.LineWidth("Rankings", 20, true), metrics.LineWidth("Rankings", 20));
  EXPECT_NEAR(metrics.LineWidth("Rankings", 40), 2 * metrics.LineWidth("Rankings", 20), 0.01f);
}

}  // namespace
}  // namespace engine
