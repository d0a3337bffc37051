#pragma once
// The fixed frame every menu screen sits in: a header band at the top, the content area,
// a footer band at the bottom. The bands stretch across the frame through their anchors;
// laying out only sets their heights, so the screens follow the window's width on their own.
#include "engine/ui/rect_transform.h"

namespace Redirar {

struct MenuScreen {
  engine::RectTransform* screen = nullptr;
  engine::RectTransform* header = nullptr;
  engine::RectTransform* content = nullptr;
  engine::RectTransform* footer = nullptr;

  // Header and footer as fractions of the frame's height H, each rounded down to whole
  // units; the content takes what is left and sits just below the header.
  void layout(float headerHeightRelative, float footerHeightRelative) const;
};

}  // namespace Redirar
