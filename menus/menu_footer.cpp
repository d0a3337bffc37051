/*
 * Builds the buttons along the menu's bottom edge and returns plain pointers to them, so the
 * caller can wire clicks and switch visibility. Back and accept hang directly on the footer and
 * are switched one by one, while the others sit under group nodes that are switched as a whole.
 * The multiplayer button is built first like its neighbours and then turned into a tile with a
 * second, locked face laid over it.
 */
#include "menus/menu_footer.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "engine/ui/graphic.h"
#include "menus/multiplayer_tile.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

// One anchor serves as both anchor corners and as the pivot, so `x` is measured from the matching
// point of the button itself. At {1, 0.5} an `x` of -24 leaves 24 units between the button and the
// right edge; at {0.5, 0.5} an `x` of -120 with width 200 covers -220 to -20 from the centre.
engine::Button& FooterButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                             const std::string& caption, engine::Vector2 anchor, float x, engine::Color color = kCardRaised,
                             float width = 220) {
  engine::Button& b = Button(scene, parent, name, caption, color, 22);
  Place(b.gameObject(), anchor, anchor, anchor, {x, 0}, {width, 50});
  return b;
}

// The footer's multiplayer button as a tile: its caption while open; greyed with the
// trophies it needs while locked (the button still takes the click, to say so).
MultiplayerTileBehaviour& MultiplayerTile(engine::Scene& scene, engine::Button& button, MenuPlayer& player) {
  engine::GameObject& o = button.gameObject();
  auto& tile = o.AddComponent<MultiplayerTileBehaviour>();
  tile.trophyRequirement = MultiplayerTrophyRequirement();
  tile.player = &player;
  // The open face is just the button's own caption, not the button's object, so hiding it leaves
  // the button itself active.
  tile.unlockedTile = o.FindChild("Text");
  engine::Image& locked = Panel(scene, o, "Locked", kCardRaised, 10);
  // The locked panel covers the whole button, so it must let pointer hits through to it.
  locked.raycastTarget = false;
  Fill(locked.gameObject());
  engine::Text& caption = Label(scene, locked.gameObject(), "Caption", "Multiplayer", 22, kMuted, TextAnchor::MiddleLeft);
  // Caption, star and number share the 220-unit width: the caption runs from 18 to 148, the star
  // from 144 to 174 and the number from 180 to 212. The star is right-aligned to stay beside the
  // number.
  Place(caption.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {18, 0}, {-90, 0});
  engine::Text& star = Label(scene, locked.gameObject(), "Star", "★", 22, kGold, TextAnchor::MiddleRight, true);
  Place(star.gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-46, 1}, {30, 0});
  tile.trophyNumber = &Label(scene, locked.gameObject(), "Trophies", "", 22, kGold, TextAnchor::MiddleLeft, true);
  Place(tile.trophyNumber->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-8, 0}, {32, 0});
  tile.lockedTile = &locked.gameObject();
  return tile;
}

}  // namespace

MenuFooter BuildMenuFooter(engine::Scene& scene, engine::GameObject& footer, MenuPlayer& player) {
  MenuFooter f;
  footer.AddComponent<engine::Image>().SetColor(kFooter);
  f.back = &FooterButton(scene, footer, "Back", "◀  Back", {0, 0.5f}, 24);
  f.accept = &FooterButton(scene, footer, "Accept", "Save  ✓", {1, 0.5f}, -24, engine::Color{0.18f, 0.55f, 0.33f, 1});
  f.socials = &Node(scene, footer, "Socials");
  f.credits = &FooterButton(scene, *f.socials, "Credits", "Credits", {0.5f, 0.5f}, -120, kCardRaised, 200);
  f.trophies = &FooterButton(scene, *f.socials, "Trophies", "★  Trophies", {0.5f, 0.5f}, -340, kCardRaised, 200);
  f.trackButtons = &Node(scene, footer, "TrackButtons");
  f.leaderboard = &FooterButton(scene, *f.trackButtons, "Leaderboard", "Leaderboard", {0.5f, 0.5f}, -130);
  f.ghosts = &FooterButton(scene, *f.trackButtons, "Ghosts", "Ghosts", {0.5f, 0.5f}, 130);
  f.multiplayerButtons = &Node(scene, footer, "MultiplayerButtons");
  f.multiplayer = &FooterButton(scene, *f.multiplayerButtons, "Multiplayer", "Multiplayer", {0.5f, 0.5f}, 130,
                                {0.2f, 0.38f, 0.74f, 1});
  // Needs the finished button, because the tile takes over its "Text" child.
  f.multiplayerTile = &MultiplayerTile(scene, *f.multiplayer, player);
  // Only the main screen offers it, where the footer's left end is free of the back button.
  f.achievements =
      &FooterButton(scene, *f.multiplayerButtons, "Achievements", "Achievements", {0.5f, 0.5f}, -540, kCardRaised, 180);
  f.achievements->gameObject().FindChild("Text")->GetComponent<engine::Text>()->fontSize = 18;
  f.shopButtons = &Node(scene, footer, "ShopButtons");
  // Has the same right anchor and -24 offset as the accept button, within its own group, so a
  // state that turns on both can make them overlap.
  f.shop = &FooterButton(scene, *f.shopButtons, "Shop", "Shop", {1, 0.5f}, -24, {0.62f, 0.45f, 0.1f, 1}, 200);
  return f;
}

}  // namespace Redirar
