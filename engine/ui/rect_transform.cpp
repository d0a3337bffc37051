/*
 * Lays elements out by recursion: CanvasRect climbs to the canvas, then each level places itself
 * inside its parent's rect, and ScreenRect scales the result to pixels. Nothing is cached, so a
 * changed anchor or size counts from the next call.
 */
#include "engine/ui/rect_transform.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

// Uses the pivot as it is now, so set the pivot first. With margins 10 left and 30 right and a
// pivot of 0.5, the width shrinks by 40 and the offset is -10: in a parent 200 wide the element
// runs from 10 to 170.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  // Whatever the pivot, this offset keeps both margins.
  anchoredPosition = {left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y};
}

Rect RectTransform::CanvasRect() const {
  if (const Canvas* canvas = gameObject().GetComponent<Canvas>()) {
    const Vector2 size = canvas->Size();
    return {0, 0, size.x, size.y};  // a canvas covers the screen
  }
  // Stays an empty rect at the origin when the direct parent has no RectTransform; the search does
  // not go on further up.
  Rect parent;
  if (const GameObject* up = gameObject().Parent())
    if (const auto* parentRect = up->GetComponent<RectTransform>()) parent = parentRect->CanvasRect();

  const Vector2 anchorLow{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
  const Vector2 anchorHigh{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
  const Vector2 size{anchorHigh.x - anchorLow.x + sizeDelta.x, anchorHigh.y - anchorLow.y + sizeDelta.y};
  const Vector2 pivotAt{anchorLow.x + (anchorHigh.x - anchorLow.x) * pivot.x + anchoredPosition.x,
                        anchorLow.y + (anchorHigh.y - anchorLow.y) * pivot.y + anchoredPosition.y};
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() const {
  const Rect r = CanvasRect();
  const Canvas* canvas = GetCanvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Vector2 RectTransform::Size() const {
  const Rect r = CanvasRect();
  return {r.width, r.height};
}

Canvas* RectTransform::GetCanvas() const { return gameObject().GetComponentInParent<Canvas>(); }

}  // namespace engine
