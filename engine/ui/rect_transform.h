#pragma once
// Where a UI element sits. Positions are in canvas units with the origin at the bottom
// left and y up; the canvas scale factor turns them into screen pixels.
//
// The element's rect follows its parent's: the anchors are fractions of the parent rect
// (min and max equal: a fixed-size element pinned to a point; apart: an element that
// stretches), sizeDelta is what the size adds to the anchors' span, and
// anchoredPosition moves the pivot away from its anchor point.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  // Edges included, so a tap on a button's border counts.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector2 anchoredPosition;

  // Pins the element to fill its parent with the given margins (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The rect in canvas units. An element under no canvas measures from a parent of size 0.
  Rect CanvasRect() const;
  // The rect in screen pixels.
  Rect ScreenRect() const;
  Vector2 Size() const;

  // The canvas this element is drawn on, or nullptr.
  Canvas* GetCanvas() const;
};

}  // namespace engine
