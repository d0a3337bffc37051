/*
 * Rebuilds the tiles of one difficulty level inside a container. Each pass clears the old tiles,
 * writes the heading, then makes one tile per track from the player's unlocks, coins and stored
 * record. A press hands the track's id to the menu state machine, so nothing is bought here.
 */
#include "menus/tracks_behaviour.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "menus/tile_container.h"
#include "menus/track_trophy.h"

namespace Redirar {

using namespace MenuStyle;

// The level is stored before the early return, so Difficulty() reports it even when nothing could
// be drawn.
void TracksBehaviour::SetDifficulty(std::uint32_t difficultyId) {
  difficulty_ = difficultyId;
  if (!container || !player || !player->tracks) return;
  for (engine::GameObject* child : container->gameObject().Children()) {
    // Hiding comes first, so the old tile leaves the view without depending on when Destroy takes
    // effect.
    child->SetActive(false);
    engine().Destroy(*child);
  }
  if (title && player->difficulties) {
    try {
      title->text = player->difficulties->getDifficulty(difficultyId).name + " tracks";
    } catch (const UnknownDifficulty&) {
      title->text = "Tracks";
    }
  }
  engine::Scene& scene = gameObject().scene();
  // One price holds for the whole level. It is 0 without a catalogue or for an unknown level.
  const std::uint32_t price =
      player->difficulties ? [&] {
        try {
          return player->difficulties->getDifficulty(difficultyId).trackPrice;
        } catch (const UnknownDifficulty&) {
          return 0u;
        }
      }() : 0u;
  for (const TrackData& track : player->tracks->getTracks(difficultyId)) {
    const bool open = player->HasUnlockedTrack(track);
    // Only the wording depends on this: at a price of 500, 500 coins read "Unlock" and 499 read
    // "Locked".
    const bool buyable = !open && player->Coins() >= price;
    engine::Button& tile = Button(scene, container->gameObject(), track.scene, "", open ? kCard : kLocked, 22);
    engine::GameObject& o = tile.gameObject();
    o.AddComponent<TileBehaviour>(1, track.name);
    o.GetComponent<engine::Image>()->cornerRadius = 18;
    // The button's own label becomes the caption, so this relies on that child being named "Text".
    engine::Text& caption = *o.FindChild("Text")->GetComponent<engine::Text>();
    caption.text = track.name;
    caption.fontSize = 28;
    caption.alignment = engine::TextAnchor::MiddleLeft;
    Place(caption.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 70}, {-40, 40});

    engine::GameObject& map = Node(scene, o, "Outline");
    Place(map, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 50}, {-80, -200});
    auto& line = map.AddComponent<engine::Polyline>();
    // Calling an empty std::function throws, so it is tested first; without points the line has
    // nothing to draw.
    line.points = outlines ? outlines(track.scene) : std::vector<engine::Vector2>{};
    line.width = 4;
    line.SetColor(open ? kAccent : kMuted);

    const Statistic stats = player->GetTrackStats(track.scene);
    engine::Text& best = Label(scene, o, "Best",
                               open ? (stats.RoundTime > 0 ? "Best  " + TrackTime(stats.RoundTime).ToString() : "No time yet")
                                    : (buyable ? "Unlock  ·  " : "Locked  ·  ") + Thousands(price) + " coins",
                               19, open ? kMuted : kGold, engine::TextAnchor::MiddleLeft, !open);
    Place(best.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 32}, {-40, 30});

    engine::GameObject& badge = Node(scene, o, "Trophy");
    Place(badge, {1, 1}, {1, 1}, {1, 1}, {-14, -14}, {52, 52});
    // The badge lies over the tile's corner and must not take the presses meant for the tile.
    badge.AddComponent<engine::Image>().raycastTarget = false;
    badge.AddComponent<TrackTrophyBehaviour>().SetTrophy(TrackTime(stats.RoundTime), track.trophyTimes);

    // A locked track opens its detail too: the player sees what the coins would buy, and
    // buys it there.
    tile.onClick.Subscribe([this, id = track.id] { menu->TrackDetail(id); });
  }
}

}  // namespace Redirar
