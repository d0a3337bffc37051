#include "customizations/customization_bar.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace Kestrix::Customizations {

std::vector<engine::Button*> CustomizationBar::SetItems(const std::vector<ItemLook>& looks) {
  for (engine::GameObject* child : gameObject().Children()) {
    // Gone from sight and touch now; the object itself goes at the end of the frame.
    child->SetActive(false);
    engine().Destroy(*child);
  }
  items_.clear();
  checked_ = nullptr;
  if (!makeItem) return items_;
  for (const ItemLook& look : looks) items_.push_back(&makeItem(gameObject(), look));
  Layout();
  return items_;
}

void CustomizationBar::OnFrame() {
  // A resized window lays the items out again.
  const auto* rect = gameObject().GetComponent<engine::RectTransform>();
  if (rect && rect->Size().x != laidOutFor_) Layout();
}

void CustomizationBar::Layout() {
  // Rows of equal buttons across the bar's width; the longest list (ten colours) takes two.
  const auto* rect = gameObject().GetComponent<engine::RectTransform>();
  laidOutFor_ = rect ? rect->Size().x : 0;
  const float width = std::max(laidOutFor_, 200.0f);
  constexpr float kGap = 10, kHeight = 58, kMinWidth = 140;
  const int count = static_cast<int>(items_.size());
  const int fit = std::max(1, static_cast<int>((width + kGap) / (kMinWidth + kGap)));
  const int columns = std::max(1, std::min({count, 8, std::max(fit, 1)}));
  const float itemWidth = std::min(220.0f, (width - kGap * static_cast<float>(columns - 1)) / static_cast<float>(columns));
  for (int i = 0; i < count; ++i) {
    auto* r = items_[static_cast<std::size_t>(i)]->gameObject().GetComponent<engine::RectTransform>();
    const int col = i % columns, row = i / columns;
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {static_cast<float>(col) * (itemWidth + kGap), -static_cast<float>(row) * (kHeight + kGap)};
    r->sizeDelta = {itemWidth, kHeight};
  }
}

void CustomizationBar::Check(engine::Button* item) {
  checked_ = item;
  for (engine::Button* b : items_)
    if (engine::GameObject* ring = b->gameObject().FindChild("Checked")) ring->SetActive(b == item);
}

}  // namespace Kestrix::Customizations
