/*
 * Builds UI objects in layers: AddButton starts from AddPanel and puts an AddLabel caption inside
 * it, and both of those position their object through PlaceRect. Each builder returns a reference
 * to what it made, so the caller can go on adjusting it.
 */
#include "widgets/ui_builders.h"

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Race {

engine::RectTransform& PlaceRect(engine::GameObject& o, engine::Vector2 anchor, engine::Vector2 position,
                                 engine::Vector2 size) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  // One point serves as both anchors and pivot, so {0.5, 0.5} centres the rect on its parent
  // before the offset. As the anchors coincide, sizeDelta is the rect's full size and does not
  // stretch with the parent.
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

engine::Text& AddLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size, int fontSize,
                       const std::string& caption) {
  engine::GameObject& o = scene.CreateObject(name, &parent);
  PlaceRect(o, anchor, position, size);
  auto& text = o.AddComponent<engine::Text>();
  text.fontSize = fontSize;
  text.alignment = engine::TextAnchor::MiddleCenter;
  text.text = caption;
  return text;
}

engine::GameObject& AddPanel(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                             engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                             engine::Color color) {
  engine::GameObject& o = scene.CreateObject(name, parent);
  PlaceRect(o, anchor, position, size);
  o.AddComponent<engine::Image>().SetColor(color);
  return o;
}

engine::Button& AddButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, engine::Vector2 anchor, engine::Vector2 position,
                          engine::Vector2 size) {
  engine::GameObject& o = AddPanel(scene, &parent, name, anchor, position, size, {0.16f, 0.17f, 0.2f, 0.95f});
  auto& button = o.AddComponent<engine::Button>();
  // AddPanel has already added this image, and the button tints it as its background.
  button.targetGraphic = o.GetComponent<engine::Image>();
  // Centred at the button's own size, so the caption's box covers the whole button whatever anchor
  // the button itself uses.
  AddLabel(scene, o, "Label", {0.5f, 0.5f}, {0, 0}, size, 22, caption);
  return button;
}

}  // namespace Race
