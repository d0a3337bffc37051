#pragma once
// Small builders for the race's own UI elements: a rect at an anchor, a label, a plain
// panel and a button with a caption. Layout units are canvas units at 1280 x 720.
#include <string>

#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Race {

engine::RectTransform& PlaceRect(engine::GameObject& o, engine::Vector2 anchor, engine::Vector2 position,
                                 engine::Vector2 size);
engine::Text& AddLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size, int fontSize,
                       const std::string& text = "");
engine::GameObject& AddPanel(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                             engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                             engine::Color color);
engine::Button& AddButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, engine::Vector2 anchor, engine::Vector2 position,
                          engine::Vector2 size = {260, 56});

}  // namespace Race
