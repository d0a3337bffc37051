/*
 * Sizes the slots of a tile page from the component's rect, lets the vertical layout place copies
 * of the active children's tiles, and writes the results to their rects. The container is then
 * sized to the layout's extent and centred.
 */
#include "menus/tile_container.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Redirar {

void TileBehaviour::SetName(const std::string& text) {
  title = text;
  tile.title = text;
  if (tileName) tileName->text = text;
}

// Both sizes change together, because the horizontal layout restores `size` from `originalSize`.
void TileBehaviour::SetSize(std::int32_t slots) {
  slotSize = slots;
  tile.size = tile.originalSize = slots;
}

void FixedTilesBehaviour::Arrange() {
  auto* own = gameObject().GetComponent<engine::RectTransform>();
  if (!own || !tilesContainer || rows == 0 || slotsInRow == 0) return;
  // Filled in step, so index i names the same child in both lists.
  std::vector<TileBehaviour*> behaviours;
  std::vector<Tile> tiles;
  for (engine::GameObject* child : tilesContainer->gameObject().Children())
    if (auto* t = child->GetComponent<TileBehaviour>(); t && child->ActiveSelf()) {
      behaviours.push_back(t);
      tiles.push_back(t->tile);
    }
  const engine::Vector2 size = own->Size();
  const float slots = static_cast<float>(slotsInRow), rowCount = static_cast<float>(rows);
  // With the default three slots and 24 of padding, a rect 1920 wide gives (1920 - 96) / 3 = 608,
  // capped at 360; one 1000 wide gives 301.3, floored to 301.
  const float tileWidth = std::min(
      std::floor((size.x - 2 * containerPadding - tilesPadding * (slots + 1)) / slots), static_cast<float>(maxSlotWidth));
  const float tileHeight = std::min(std::floor((size.y - 2 * containerPadding - tilesPadding * (rowCount + 1)) / rowCount),
                                    static_cast<float>(maxSlotHeight));
  // Built from the capped slots, not the rect, so that a row breaks after `slotsInRow` slots.
  const Dimensions page{tileWidth * slots + tilesPadding * (slots + 1), tileHeight * rowCount + tilesPadding * (rowCount + 1)};
  VerticalTilesLayout layout({tileWidth, tileHeight}, page, {rows, slotsInRow, tilesPadding});
  layout.arrange(tiles);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* r = behaviours[i]->gameObject().GetComponent<engine::RectTransform>();
    if (!r) continue;
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    // Layout y grows downwards from the top left, rect y upwards.
    r->anchoredPosition = {tiles[i].x, -tiles[i].y};
    r->sizeDelta = {tiles[i].width, tiles[i].height};
  }
  // Centred in the component's rect while the tiles take less than a page.
  const Dimensions used = layout.getContainerSize();
  tilesContainer->anchorMin = tilesContainer->anchorMax = tilesContainer->pivot = {0.5f, 0.5f};
  tilesContainer->anchoredPosition = {0, 0};
  tilesContainer->sizeDelta = {std::max(used.width, 0.0f), used.height};
}

}  // namespace Redirar
