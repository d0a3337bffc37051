/*
 * Converts between scroll offsets and the content rect's anchored position, which is the only
 * place the scroll position is kept. Setters, wheel and drag all pass through SetContentOffset,
 * which clamps first and then notifies.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine {

Vector2 ScrollView::ScrollableExtent() const {
  if (!viewport || !content) return {};
  const Vector2 view = viewport->Size();
  const Vector2 size = content->Size();
  return {std::max(0.0f, size.x - view.x), std::max(0.0f, size.y - view.y)};
}

Vector2 ScrollView::ContentOffset() const {
  if (!content) return {};
  return {-content->anchoredPosition.x, content->anchoredPosition.y};
}

void ScrollView::SetContentOffset(Vector2 offset) {
  if (!content) return;
  const Vector2 extent = ScrollableExtent();
  const Vector2 clamped{horizontal ? Clamp(offset.x, 0, extent.x) : 0, vertical ? Clamp(offset.y, 0, extent.y) : 0};
  const Vector2 before = ContentOffset();
  // The offset reads straight off the anchored position only while the content hangs from the top
  // left, so anchors and pivot are pinned again on each set.
  content->anchorMin = content->anchorMax = content->pivot = {0, 1};
  content->anchoredPosition = {-clamped.x, clamped.y};
  if (!(clamped == before)) onValueChanged.Invoke(NormalizedPosition());
}

Vector2 ScrollView::NormalizedPosition() const {
  const Vector2 extent = ScrollableExtent();
  const Vector2 offset = ContentOffset();
  // An axis with nothing to scroll reports its start, which also avoids dividing by zero.
  return {extent.x > 0 ? offset.x / extent.x : 0, extent.y > 0 ? 1 - offset.y / extent.y : 1};
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
  const Vector2 extent = ScrollableExtent();
  SetContentOffset({Clamp01(position.x) * extent.x, (1 - Clamp01(position.y)) * extent.y});
}

}  // namespace engine
