#pragma once
// Tiles in a container: each tile object carries a TileBehaviour (its width in slots and
// title), and FixedTilesBehaviour lays the children of its container out every frame in
// pages of `rows` x `slotsInRow` slots sized from its own rect, capped at the largest
// slot, so a few tiles stay tile-sized on a wide screen instead of stretching.
#include <cstdint>
#include <string>

#include "engine/base_behaviour.h"
#include "menus/tiles.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Redirar {

class TileBehaviour : public engine::BaseBehaviour {
 public:
  TileBehaviour(std::int32_t slotSize, std::string title, engine::Text* tileName = nullptr)
      : slotSize(slotSize), title(std::move(title)), tileName(tileName), tile(slotSize, this->title) {}
  void SetName(const std::string& text);
  void SetSize(std::int32_t slots);

  std::int32_t slotSize;
  std::string title;
  engine::Text* tileName;
  Tile tile;
};

class FixedTilesBehaviour : public engine::BaseBehaviour {
 public:
  explicit FixedTilesBehaviour(engine::RectTransform* tilesContainer) : tilesContainer(tilesContainer) {}

  float containerPadding = 0;
  float tilesPadding = 24;
  std::uint32_t rows = 1;
  std::uint32_t slotsInRow = 3;
  std::uint32_t maxSlotWidth = 360;
  std::uint32_t maxSlotHeight = 420;
  engine::RectTransform* tilesContainer;

  // Lays the tiles out now; done every frame.
  void Arrange();

 protected:
  void OnFrame() override { Arrange(); }
  void OnEnable() override { Arrange(); }
  std::vector<Dependency> Dependencies() const override { return {{"tilesContainer", tilesContainer != nullptr}}; }
};

}  // namespace Redirar
