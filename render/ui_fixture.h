#pragma once
// A 1280 x 720 canvas in the active scene with helpers that place elements by their
// bottom-left corner and size, for the pointer and painter tests.
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace render {

struct UiFixture {
  UiFixture() : canvasObject(engine.ActiveScene().CreateObject("Canvas")) {
    canvas = &canvasObject.AddComponent<engine::Canvas>();
    canvasObject.AddComponent<engine::RectTransform>();
  }
  engine::GameObject& Element(const std::string& name, engine::GameObject& parent, engine::Rect at) {
    engine::GameObject& o = engine.ActiveScene().CreateObject(name, &parent);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {at.x, at.y};
    rect.sizeDelta = {at.width, at.height};
    return o;
  }
  engine::Button& MakeButton(const std::string& name, engine::Rect at) {
    engine::GameObject& o = Element(name, canvasObject, at);
    o.AddComponent<engine::Image>();
    auto& button = o.AddComponent<engine::Button>();
    button.onClick.Subscribe([this, name] { clicks.push_back(name); });
    return button;
  }

  engine::Engine engine;
  engine::GameObject& canvasObject;
  engine::Canvas* canvas;
  std::vector<std::string> clicks;
};

}  // namespace render
