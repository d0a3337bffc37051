// A caption in a box of fixed width: shrunk to fit a long text, back to its size for a
// short one, and never below its floor.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_metrics.h"
#include "widgets/menu_style.h"
#include "widgets/shrink_to_fit.h"

namespace Redirar {
namespace {

TEST(ShrinkToFit, ALongCaptionShrinksToItsBoxAndAShortOneGetsItsSizeBack) {
  engine::Engine engine;
  engine::GameObject& root = engine.ActiveScene().CreateObject("Canvas");
  root.AddComponent<engine::Canvas>();
  root.AddComponent<engine::RectTransform>();
  engine::Text& caption = MenuStyle::Label(engine.ActiveScene(), root, "Caption", "orange", 20);
  MenuStyle::Place(caption.gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {120, 30});
  KeepToItsBox(caption, 10);
  auto width = [&] { return engine::TextMetrics::Ui().LineWidth(caption.text, static_cast<float>(caption.fontSize)); };
  engine.Frame(0.02f);
  EXPECT_EQ(caption.fontSize, 20);
  caption.text = "orange  ● 1 500";
  engine.Frame(0.02f);
  EXPECT_LT(caption.fontSize, 20);
  EXPECT_LE(width(), 120);
  EXPECT_GT(engine::TextMetrics::Ui().LineWidth(caption.text, static_cast<float>(caption.fontSize + 1)), 120 * 0.95f)
      << "no smaller than it has to be";
  caption.text = "An item whose name no box of this width could hold";
  engine.Frame(0.02f);
  EXPECT_EQ(caption.fontSize, 10);
  caption.text = "red";
  engine.Frame(0.02f);
  EXPECT_EQ(caption.fontSize, 20);
}

}  // namespace
}  // namespace Redirar
