/*
 * Lays out the main menu's tile grid and gives its tiles their look. BuildMainScreen creates the
 * grid and hands MainMenuTile to the menu as its tile builder; that builder asks LookOf for
 * colour, icon and subtitle by the tile's title.
 */
#include "menus/main_screen.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "engine/ui/graphic.h"
#include "menus/leaderboard_tutorial.h"
#include "menus/max_width.h"
#include "menus/tile_menu.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

struct TileLook {
  engine::Color color;
  std::string icon;
  std::string subtitle;
};

// Titles are compared letter for letter. One that matches no branch gets the last look, the dark
// red one with the cross, so a renamed or added tile needs its branch here too.
TileLook LookOf(const std::string& title) {
  if (title == "Race") return {kAccent, "▶", "Time trials against the clock"};
  if (title == "Rankings") return {{0.2f, 0.38f, 0.74f, 1}, "★", "World and national points"};
  if (title == "My profile") return {{0.13f, 0.52f, 0.47f, 1}, "☺", "Your record"};
  if (title == "Car customizer") return {{0.45f, 0.27f, 0.66f, 1}, "✎", "Paint, decals and add-ons"};
  if (title == "Options") return {{0.27f, 0.31f, 0.4f, 1}, "⚙", "Controls, sound, graphics"};
  return {{0.3f, 0.17f, 0.2f, 1}, "✕", "See you on the grid"};
}

engine::GameObject& MainMenuTile(engine::Scene& scene, engine::GameObject& parent, const Tile& tile) {
  const TileLook look = LookOf(tile.title);
  engine::Button& b = Button(scene, parent, "Tile " + tile.title, tile.title, look.color, 30);
  engine::GameObject& o = b.gameObject();
  o.GetComponent<engine::Image>()->cornerRadius = 18;
  auto* text = o.FindChild("Text")->GetComponent<engine::Text>();
  text->alignment = TextAnchor::LowerLeft;
  // Anchored across the full width, a width of -40 leaves 20 free on either side. The title starts
  // at 46, just above the subtitle, which reaches from 20 to 44.
  Place(text->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 46}, {-40, 40});
  engine::Text& icon = Label(scene, o, "Icon", look.icon, 54, {1, 1, 1, 0.9f}, TextAnchor::UpperLeft);
  Place(icon.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-40, 70});
  engine::Text& sub = Label(scene, o, "Subtitle", look.subtitle, 16, {1, 1, 1, 0.72f}, TextAnchor::LowerLeft);
  Place(sub.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 24});
  return o;
}

}  // namespace

// The returned menu belongs to the TileMenu object, so the reference is good only while that
// object exists.
MenuBehaviour& BuildMainScreen(engine::Scene& scene, engine::GameObject& screen, PlayerBehaviour& player) {
  engine::GameObject& tileMenu = scene.CreateObject("TileMenu", &screen);
  Place(tileMenu, {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-80, 400});
  tileMenu.AddComponent<MaxWidth>(1100, 40);  // four columns, at 16:9 and 4:3 alike
  auto& menu = tileMenu.AddComponent<MenuBehaviour>(20, 200, MainMenuTile, nullptr);
  Tutorials::AddLeaderboardTutorial(scene, tileMenu, player);
  return menu;
}

}  // namespace Redirar
