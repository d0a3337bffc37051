#pragma once
// Draws the UI model with ImGui. First the model is flattened into a list of draw
// items in painting order (canvases by sorting order, then each tree depth first, as
// the pointer hit test sees them), which tests read without a window; then the items
// are painted onto an ImGui draw list. Images are plain rectangles in their displayed
// colour (the button state tint and canvas group fades included), optionally rounded
// and bordered; texts use the UI's TrueType face (ui_fonts.h) at the canvas-scaled size
// and the element's alignment. The focused control gets a ring over it and its children.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

struct ImDrawList;

namespace engine {
class Engine;
}

namespace render {

struct UiDrawItem {
  // A mini map adds its track outline (Polyline, closed) and the car (Dot) over its rect;
  // an Outline is a border (an image's own, or the ring round the focused control).
  // An image with a sprite names it; the painter draws the picture when it has it.
  // An Arc is an image whose material draws a ring segment (a gauge): from `arcStart`
  // (radians, counter-clockwise from the right) clockwise over `arcLength`, `lineWidth`
  // thick, over a dim track of `arcTrack` radians.
  enum class Kind { Rect, Text, Polyline, Dot, Outline, Arc } kind = Kind::Rect;
  float arcStart = 0, arcLength = 0, arcTrack = 0;
  std::string sprite;  // Rect
  std::vector<engine::Vector2> points;  // Polyline and Dot, screen pixels
  bool closed = true;                   // Polyline
  engine::Rect rect;  // screen pixels, origin bottom left
  engine::Color color;
  std::string text;
  float fontSize = 0;  // pixels
  engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
  bool bold = false;
  bool wrap = false;    // Text: break between words to fit the rect's width
  float rounding = 0;   // pixels, Rect and Outline
  float lineWidth = 0;  // pixels, Polyline and Outline
  // What may be painted of it: a scroll view's viewport for what scrolls inside it.
  std::optional<engine::Rect> clip;
};

// The ring drawn round the control that has the keyboard and gamepad focus.
inline constexpr engine::Color kFocusRing{1.0f, 0.82f, 0.25f, 1};

std::vector<UiDrawItem> CollectUiDraws(engine::Engine& engine);
// `screenHeight` in pixels; ImGui's coordinates are pixels times `pointsPerPixel` (below 1 on HiDPI screens).
// `pictures` turns a sprite into an ImGui texture id (0: none, drawn as the plain rect).
void PaintUi(const std::vector<UiDrawItem>& items, ImDrawList& drawList, float screenHeight, float pointsPerPixel = 1,
             const std::function<unsigned(const std::string&)>& pictures = {});

}  // namespace render
