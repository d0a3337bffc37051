#pragma once
// Draws the UI model with ImGui. First the model is flattened into a list of draw
// items in painting order (canvases by sorting order, then each tree depth first, as
// the pointer hit test sees them), which tests read without a window; then the items
// are painted onto an ImGui draw list. Images are plain rectangles in their displayed
// colour (the button state tint and canvas group fades included), texts use ImGui's
// font at the canvas-scaled size and the element's alignment.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

struct ImDrawList;

namespace engine {
class Engine;
}

namespace app {

struct UiDrawItem {
  // A mini map adds its track outline (Polyline, closed) and the car (Dot) over its rect.
  enum class Kind { Rect, Text, Polyline, Dot } kind = Kind::Rect;
  std::vector<engine::Vector2> points;  // Polyline and Dot, screen pixels
  engine::Rect rect;  // screen pixels, origin bottom left
  engine::Color color;
  std::string text;
  float fontSize = 0;  // pixels
  engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
};

std::vector<UiDrawItem> CollectUiDraws(engine::Engine& engine);
// `screenHeight` in pixels; ImGui's coordinates are pixels times `pointsPerPixel` (below 1 on HiDPI screens).
void PaintUi(const std::vector<UiDrawItem>& items, ImDrawList& drawList, float screenHeight, float pointsPerPixel = 1);

}  // namespace app
