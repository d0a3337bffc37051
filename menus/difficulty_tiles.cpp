/*
 * Fills a container with one tile per difficulty level, rebuilt from scratch on each call. Whether
 * a level is open is asked of the player while building, and that decides the tile's colour, its
 * status strip and what a tap does. A successful unlock therefore has to refresh the player and
 * build again for the tile to change.
 */
#include "menus/difficulty_tiles.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "economy/unlocks.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "menus/tile_container.h"

namespace Redirar {

using namespace MenuStyle;

namespace {

// The three colours repeat, so a fourth level (index 3) gets the first one again.
engine::Color LevelColor(std::size_t index) {
  static const engine::Color colors[] = {{0.13f, 0.52f, 0.44f, 1}, {0.2f, 0.38f, 0.74f, 1}, {0.6f, 0.21f, 0.42f, 1}};
  return colors[index % 3];
}

}  // namespace

void DifficultyTilesBehaviour::BuildTiles() {
  if (!container || !player || !player->difficulties) return;
  for (engine::GameObject* child : container->gameObject().Children()) {
    // Hidden first, so the old tile is out of sight whether or not Destroy takes effect at once.
    child->SetActive(false);
    engine().Destroy(*child);
  }
  engine::Scene& scene = gameObject().scene();
  const auto& levels = player->difficulties->difficulties;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Difficulty& level = levels[i];
    const bool open = player->HasUnlockedDifficulty(level);
    engine::Button& tile = Button(scene, container->gameObject(), "Difficulty" + std::to_string(level.id), "",
                                  open ? LevelColor(i) : kLocked, 22);
    engine::GameObject& o = tile.gameObject();
    o.AddComponent<TileBehaviour>(1, level.name);
    o.GetComponent<engine::Image>()->cornerRadius = 18;
    // The button brings its own "Text" child, created with an empty caption above and filled and
    // restyled here.
    engine::Text& caption = *o.FindChild("Text")->GetComponent<engine::Text>();
    caption.text = level.name;
    caption.fontSize = 38;
    Place(caption.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -26}, {-32, 56});
    // Without a track list the tile still appears, with a count of 0.
    const std::size_t count = player->tracks ? player->tracks->getTracks(level.id).size() : 0;
    engine::Text& tracks = Label(scene, o, "Tracks", std::to_string(count) + " tracks", 20, {1, 1, 1, 0.75f});
    Place(tracks.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -82}, {-32, 28});
    // Stars follow the position in the list, not the level's id: one for the first, two for the
    // second, three for any later one.
    engine::Text& stars = Label(scene, o, "Stars", std::string(i + 1 == 1 ? "★" : i + 1 == 2 ? "★ ★" : "★ ★ ★"), 60,
                                open ? kGold : kMuted);
    Place(stars.gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-32, 90});
    engine::Image& strip = Panel(scene, o, "Status", {0, 0, 0, 0.28f}, 14);
    strip.raycastTarget = false;
    Place(strip.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 14}, {-28, 84});
    if (open) {
      Label(scene, strip.gameObject(), "Text", "RACE  ▶", 26, kText, engine::TextAnchor::MiddleCenter, true);
      // The id is copied, as `level` is a reference into the catalogue's list and the tap comes
      // long after this loop.
      tile.onClick.Subscribe([this, id = level.id] { menu->Tracks(id); });
    } else {
      engine::Text& locked = Label(scene, strip.gameObject(), "Locked", "LOCKED", 22, kGold, engine::TextAnchor::MiddleCenter, true);
      Place(locked.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30});
      engine::Text& how = Label(scene, strip.gameObject(), "Price",
                                "Opens at " + std::to_string(level.trophyRequirement) + " ★ or " +
                                    Thousands(level.difficultyPrice) + " coins",
                                17, kMuted);
      Place(how.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 28});
      // Copies the whole level for the same reason; the unlocker needs more than its id.
      tile.onClick.Subscribe([this, level] {
        if (!unlocker) return menu->EnterShop();
        unlocker->OfferDifficulty(
            level,
            [this] {
              // Must come before BuildTiles, which asks the player again which levels are open.
              player->Refresh();
              BuildTiles();
            },
            [this] { menu->EnterShop(); });
      });
    }
  }
}

}  // namespace Redirar
