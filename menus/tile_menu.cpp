/*
 * Builds one object per main menu tile at start and keeps their rects in step with the flowed
 * layout on every frame. The tile list and the object list share their order, which lets a frame
 * match them by index. A press loads a scene or goes to the `open` callback.
 */
#include "menus/tile_menu.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "startup/scene_loader.h"

namespace Redirar {

std::vector<Tile> MenuBehaviour::MainMenuTiles() {
  std::vector<Tile> tiles{{2, "Race"}, {1, "Rankings"}, {1, "My profile"}, {2, "Car customizer"}, {1, "Options"}, {1, "Quit"}};
  tiles[0].level = "race";
  tiles[3].level = "customizer";
  return tiles;
}

void MenuBehaviour::OnStart() {
  for (engine::GameObject* child : gameObject().Children()) engine().Destroy(*child);
  rect_ = gameObject().GetComponent<engine::RectTransform>();
  tiles_ = MainMenuTiles();
  Arrange();
  for (const Tile& t : tiles_) {
    engine::GameObject& o = tile(gameObject().scene(), gameObject(), t);
    if (auto* text = o.FindChild("Text") ? o.FindChild("Text")->GetComponent<engine::Text>() : nullptr) text->text = t.title;
    if (auto* button = o.GetComponent<engine::Button>()) {
      // The press handler keeps its own copy, so it does not depend on the element in `tiles_`.
      const Tile copy = t;
      button->onClick.Subscribe([this, copy] {
        // A level that names no registered scene falls through to `open`, like a tile without one.
        if (!copy.level.empty() && engine().HasScene(copy.level))
          SceneLoader::GetInstance().LoadScene(copy.level);
        else if (open)
          open(copy);
      });
    }
    objects_.push_back(&o);
  }
  OnFrame();
}

void MenuBehaviour::Arrange() {
  if (!rect_) return;
  // The tile width serves as the height too, so rows stay that tall while columns stretch to fill
  // the width.
  HorizontalTilesLayout layout(static_cast<float>(tileWidth), static_cast<float>(tileWidth), static_cast<float>(padding),
                               rect_->Size().x);
  layout.arrange(tiles_);
  rect_->sizeDelta.y = layout.height;
}

void MenuBehaviour::OnFrame() {
  Arrange();
  for (std::size_t i = 0; i < objects_.size() && i < tiles_.size(); ++i) {
    auto* r = objects_[i]->GetComponent<engine::RectTransform>();
    if (!r) continue;
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {tiles_[i].x, -tiles_[i].y};
    r->sizeDelta = {tiles_[i].width, tiles_[i].height};
  }
}

}  // namespace Redirar
