#pragma once
// The main menu's tile menu: six tiles flowed by HorizontalTilesLayout over the menu's
// width, re-flowed every frame so a resized window re-arranges them. A tile whose level
// names a scene loads it; any other tile is handed to `open` with its title, which the
// main menu turns into a screen change.
#include <functional>
#include <vector>

#include "engine/base_behaviour.h"
#include "menus/tiles.h"

namespace engine {
class GameObject;
class RectTransform;
class Scene;
}  // namespace engine

namespace Redirar {

class MenuBehaviour : public engine::BaseBehaviour {
 public:
  // Builds one tile's object (a button with a child "Text") under `parent`.
  using TileTemplate = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent, const Tile&)>;

  MenuBehaviour(int padding, int tileWidth, TileTemplate tile, std::function<void(const Tile&)> open)
      : padding(padding), tileWidth(tileWidth), tile(std::move(tile)), open(std::move(open)) {}

  // The tiles in menu order with their sizes in columns.
  static std::vector<Tile> MainMenuTiles();

  int padding;
  int tileWidth;
  TileTemplate tile;
  std::function<void(const Tile&)> open;

  const std::vector<Tile>& Tiles() const { return tiles_; }
  const std::vector<engine::GameObject*>& TileObjects() const { return objects_; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Arrange();
  engine::RectTransform* rect_ = nullptr;
  std::vector<Tile> tiles_;
  std::vector<engine::GameObject*> objects_;
};

}  // namespace Redirar
