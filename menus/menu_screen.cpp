/*
 * Shares out a frame's height between header, content and footer, and changes nothing if one of
 * the four rectangles is missing.
 */
#include "menus/menu_screen.h"

#include <cmath>

namespace Redirar {

void MenuScreen::layout(float headerHeightRelative, float footerHeightRelative) const {
  if (!screen || !header || !content || !footer) return;
  const float h = screen->Size().y;
  const float headerHeight = std::floor(h * headerHeightRelative);
  const float footerHeight = std::floor(h * footerHeightRelative);
  header->sizeDelta = {0, headerHeight};
  footer->sizeDelta = {0, footerHeight};
  content->sizeDelta = {0, h - headerHeight - footerHeight};
  // Up is positive, so a header of 208 puts the content at -208.
  content->anchoredPosition = {0, -headerHeight};
}

}  // namespace Redirar
