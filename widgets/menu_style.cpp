/*
 * Builds menu elements as objects that first fill their parent and are then moved where a builder
 * needs another spot. Node creates the object with its rectangle, Panel and Label each add one
 * graphic to it, and Button puts a Label inside a Panel. The two screen builders combine these
 * pieces at fixed offsets. No state is kept between calls; what comes back are references to
 * components of the scene passed in.
 */
#include "widgets/menu_style.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "model/track_price.h"

namespace Redirar::MenuStyle {

// Reuses the rectangle if the object has one, so an element that Node has already stretched can be
// placed afterwards without a second component. The five layout values are overwritten together.
engine::RectTransform& Place(engine::GameObject& o, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                             engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
  auto* rect = o.GetComponent<engine::RectTransform>();
  if (!rect) rect = &o.AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->pivot = pivot;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return *rect;
}

engine::RectTransform& Fill(engine::GameObject& o, float left, float bottom, float right, float top) {
  auto* rect = o.GetComponent<engine::RectTransform>();
  if (!rect) rect = &o.AddComponent<engine::RectTransform>();
  rect->Stretch(left, bottom, right, top);
  return *rect;
}

engine::GameObject& Node(engine::Scene& scene, engine::GameObject& parent, const std::string& name) {
  engine::GameObject& o = scene.CreateObject(name, &parent);
  // Zero margins: the new object covers its parent until a caller uses Place on it.
  Fill(o);
  return o;
}

engine::Image& Panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color,
                     float cornerRadius) {
  engine::GameObject& o = Node(scene, parent, name);
  auto& image = o.AddComponent<engine::Image>();
  image.SetColor(color);
  image.cornerRadius = cornerRadius;
  return image;
}

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, engine::Color color, engine::TextAnchor alignment, bool bold) {
  engine::GameObject& o = Node(scene, parent, name);
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.SetColor(color);
  label.alignment = alignment;
  label.bold = bold;
  return label;
}

engine::Button& Button(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& caption, engine::Color color, int fontSize) {
  // The background and the button sit on one object, with the caption as its child.
  engine::Image& image = Panel(scene, parent, name, color, 10);
  auto& button = image.gameObject().AddComponent<engine::Button>();
  button.targetGraphic = &image;
  engine::ColorBlock colors;
  // Normal stays below 1 so that the highlighted state has room to be brighter.
  colors.normal = {0.86f, 0.86f, 0.86f, 1};
  colors.highlighted = {1, 1, 1, 1};
  colors.pressed = {0.7f, 0.7f, 0.7f, 1};
  colors.disabled = {0.5f, 0.5f, 0.5f, 0.6f};
  button.SetColors(colors);
  Label(scene, image.gameObject(), "Text", caption, fontSize, kText, engine::TextAnchor::MiddleCenter, true);
  return button;
}

void ScreenTitle(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                 const std::string& subtitle) {
  engine::Text& t = Label(scene, screen, "Title", title, 40, kText, engine::TextAnchor::MiddleLeft, true);
  // The anchors span the top edge, so the width is relative to the screen's: -96 leaves 48 units
  // on each side, or 1184 of 1280. The box runs from 18 to 74 units below the top.
  Place(t.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-96, 56});
  // An empty subtitle creates no object. Otherwise its box ends 72 + 30 = 102 units below the top.
  if (!subtitle.empty()) {
    engine::Text& s = Label(scene, screen, "Subtitle", subtitle, 20, kMuted, engine::TextAnchor::MiddleLeft);
    Place(s.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -72}, {-96, 30});
  }
}

void ComingScreen(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                  const std::string& text) {
  engine::Image& card = Panel(scene, screen, "Coming", kCard, 18);
  Place(card.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 260});
  card.outlineWidth = 2;
  card.outlineColor = kAccent;
  engine::Text& heading = Label(scene, card.gameObject(), "Heading", title, 38, kText, engine::TextAnchor::MiddleCenter, true);
  Place(heading.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-40, 60});
  engine::Text& body = Label(scene, card.gameObject(), "Text", text, 22, kMuted);
  // Sized relative to the 640 x 260 card: 580 x 120, centred 30 units below the card's middle. It
  // therefore starts 130 + 30 - 60 = 100 units from the card's top, just where the heading's box
  // (40 + 60) ends.
  Place(body.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-60, -140});
}

// The catalogue's grouping shows no price as nothing; a balance of 0 is "0".
std::string Thousands(std::uint64_t n) { return n == 0 ? "0" : NumberFormat::Grouped(static_cast<std::uint32_t>(n)); }

}  // namespace Redirar::MenuStyle
