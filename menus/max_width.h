#pragma once
// Keeps an element centred in its parent and no wider than `maxWidth` (nor than the
// parent less `margin` on each side), so a wide window gets air at the sides instead of
// stretched tiles. Components on the same object that read the width run after it.
#include <algorithm>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Redirar {

class MaxWidth : public engine::Component {
 public:
  MaxWidth(float maxWidth, float margin) : maxWidth(maxWidth), margin(margin) {}
  float maxWidth;
  float margin;

 protected:
  void OnCreate() override { Apply(); }
  void OnFrame() override { Apply(); }

 private:
  void Apply() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::GameObject* parent = gameObject().Parent();
    const auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !parentRect) return;
    const float width = std::min(maxWidth, parentRect->Size().x - 2 * margin);
    rect->anchorMin.x = rect->anchorMax.x = rect->pivot.x = 0.5f;
    rect->sizeDelta.x = std::max(width, 0.0f);
  }
};

}  // namespace Redirar
