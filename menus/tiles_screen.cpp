/*
 * Builds a title, a list inset from the screen's edges and an empty tiles container, which it
 * returns for the caller to fill.
 */
#include "menus/tiles_screen.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "menus/tile_container.h"
#include "widgets/menu_style.h"

namespace Redirar {

using namespace MenuStyle;

engine::RectTransform& BuildTilesScreen(engine::Scene& scene, engine::GameObject& screen, const std::string& title,
                                        const std::string& name, std::uint32_t slotWidth, std::uint32_t slotHeight) {
  ScreenTitle(scene, screen, title);
  engine::GameObject& list = Node(scene, screen, name);
  Fill(list, 40, 10, 40, 70);
  engine::GameObject& tiles = scene.CreateObject("Tiles", &list);
  auto& container = tiles.AddComponent<engine::RectTransform>();
  // The layout sits on the list but arranges the children of `container`, so new tiles belong
  // under the container and not directly under the list.
  auto& layout = list.AddComponent<FixedTilesBehaviour>(&container);
  layout.maxSlotWidth = slotWidth;
  layout.maxSlotHeight = slotHeight;
  return container;
}

}  // namespace Redirar
