/*
 * Lays out four trophy cards in a row above a two-column list of tracks and their trophies. It
 * only builds the widgets: the labels start as "0" or empty, and their pointers go into the
 * returned behaviour, which holds the player.
 */
#include "menus/trophies_screen.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "menus/player_screens.h"
#include "menus/track_trophy.h"
#include "progress/trophy.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

TrophiesScreenBehaviour& BuildTrophiesScreen(engine::Scene& scene, engine::GameObject& screen, MenuPlayer& player) {
  ScreenTitle(scene, screen, "Trophies", "What your best times hold");
  // Added before the cards, because the loop stores each count label in it.
  auto& cabinet = screen.AddComponent<TrophiesScreenBehaviour>(&player);
  for (int i = 0; i < 4; ++i) {
    // The loop index is also the TrophyType value, so the enum's order sets the order of the cards
    // and the slots of counts.
    const std::string kind = TrophyName(static_cast<TrophyType>(i));
    engine::Image& card = Panel(scene, screen, kind + "Card", kCard, 18);
    // Card centres fall at 0.125, 0.375, 0.625 and 0.875 of the width, the middle of each quarter.
    const float x = 0.125f + 0.25f * static_cast<float>(i);
    Place(card.gameObject(), {x, 1}, {x, 1}, {0.5f, 1}, {0, -118}, {250, 200});
    engine::GameObject& pic = Node(scene, card.gameObject(), "Picture");
    Place(pic, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14}, {96, 96});
    auto& image = pic.AddComponent<engine::Image>();
    auto& picture = pic.AddComponent<TrackTrophyBehaviour>();
    // Only the picture's path is asked for here; SetTrophy is not called, as no time is involved.
    image.sprite = picture.GetSpriteByTrophyType(static_cast<TrophyType>(i));
    cabinet.counts[i] = &Label(scene, card.gameObject(), "Count", "0", 40, TrophyColor(static_cast<TrophyType>(i)),
                               TextAnchor::MiddleCenter, true);
    Place(cabinet.counts[i]->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 50});
    engine::Text& name = Label(scene, card.gameObject(), "Name", kind, 18, kMuted);
    Place(name.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 26});
  }
  cabinet.total = &Label(scene, screen, "Total", "", 24, kGold, TextAnchor::MiddleRight, true);
  Place(cabinet.total->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-96, 40});
  engine::Image& byTrack = Panel(scene, screen, "ByTrack", kCard, 18);
  // The list's top edge lies 350 - 24 = 326 below the screen's top, and the cards end at 118 + 200
  // = 318, which leaves 8 between them.
  Place(byTrack.gameObject(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {0, 24}, {560, -350});
  cabinet.trackNames = &Label(scene, byTrack.gameObject(), "Names", "", 19, kText, TextAnchor::MiddleRight);
  Place(cabinet.trackNames->gameObject(), {0, 0}, {0.6f, 1}, {0, 0.5f}, {0, 0}, {-20, -24});
  cabinet.trackTrophies = &Label(scene, byTrack.gameObject(), "Trophies", "", 19, kGold, TextAnchor::MiddleLeft, true);
  // Names end 20 before the 0.6 split and trophies start 20 after it. Equal font size and height
  // let their rows line up.
  Place(cabinet.trackTrophies->gameObject(), {0.6f, 0}, {1, 1}, {0, 0.5f}, {20, 0}, {-20, -24});
  return cabinet;
}

}  // namespace Redirar
