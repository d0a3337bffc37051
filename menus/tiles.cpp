/*
 * Computes tile positions and sizes for two layouts, changing the passed tiles in place and
 * recording the extent for the container. The horizontal one works off a queue of the next new
 * tile and those that did not fit; the vertical one keeps a running x for each row.
 */
#include "menus/tiles.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Redirar {

void HorizontalTilesLayout::arrange(std::vector<Tile>& tiles) {
  if (tiles.empty()) return;
  // A column takes its width and one gap, with one more gap at the edge: 1000 wide, padding 20 and
  // a minimum of 180 give 980 / 200 = 4 columns, then stretched to 225.
  const int rowSize = static_cast<int>(std::floor((screenWidth - padding) / (padding + minTileWidth)));
  if (rowSize <= 0) return;  // narrower than one tile: the menu is sized so this cannot happen
  const float w = (screenWidth - static_cast<float>(rowSize + 1) * padding) / static_cast<float>(rowSize);
  const float h = minTileHeight;
  std::deque<Tile*> pending{&tiles[0]};
  std::size_t next = 0;
  float x = padding, y = padding;
  int used = 0;
  while (!pending.empty()) {
    Tile& t = *pending.front();
    pending.pop_front();
    if (screenWidth < w * static_cast<float>(t.size) + 2 * padding)
      t.size -= 1;
    else if (screenWidth >= 2 * padding + w * static_cast<float>(t.originalSize))
      t.size = t.originalSize;
    bool takeNext = true;
    // Sizes 2, 2, 1 in three columns: the second tile goes to the back, the third fills the row,
    // and the second opens the next.
    if (rowSize - used % rowSize < t.size) {
      pending.push_back(&t);
    } else {
      t.x = x;
      t.y = y;
      t.width = static_cast<float>(t.size) * w + static_cast<float>(t.size - 1) * padding;
      t.height = h;
      used += t.size;
      if (used % rowSize != 0) {
        x += t.width + padding;
      } else {
        x = padding;
        y += h + padding;
        // A full row: a tile put back gets the next row before any new one.
        if (!pending.empty()) takeNext = false;
      }
    }
    if (!takeNext) continue;
    ++next;
    if (next < tiles.size()) pending.push_front(&tiles[next]);
  }
  height = y + (used % rowSize != 0 ? h + padding : 0);
}

void VerticalTilesLayout::arrange(std::vector<Tile>& tiles) {
  std::vector<float> cursor(static_cast<std::size_t>(std::max(rows, 1)), padding);
  int page = 1, r = 0;
  float y = padding;
  width = 0;
  for (Tile& t : tiles) {
    auto& c = cursor[static_cast<std::size_t>(r)];
    t.x = c;
    t.y = y;
    t.width = tileWidth * static_cast<float>(t.size) + padding * static_cast<float>(t.size - 1);
    t.height = tileHeight;
    c += t.width + padding;
    width = std::max(width, c);
    // The row is full on this page: with 360-wide tiles, padding 24 and a 1176 page, three tiles
    // bring the cursor to 1176, and 1176 / 1152 passes 1; two give 792 and stay in the row.
    if (c / (screenWidth - padding) >= static_cast<float>(page)) {
      r += 1;
      y += padding + tileHeight;
    }
    if (r >= rows) {
      page += 1;
      r = 0;
      y = padding;
    }
  }
}

}  // namespace Redirar
