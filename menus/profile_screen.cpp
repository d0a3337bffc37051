/*
 * Lays out two cards side by side and gives the behaviour pointers to the texts it will fill. The
 * cards meet at 0.45 of the screen's width. Texts that belong to the player start empty, while the
 * captions that never change are written here. The returned behaviour sits on the screen object
 * itself, so it is shown and hidden with it.
 */
#include "menus/profile_screen.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "menus/player_screens.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

ProfileScreenBehaviour& BuildProfileScreen(engine::Scene& scene, engine::GameObject& screen, MenuPlayer& player) {
  ScreenTitle(scene, screen, "Profile");
  // Its text pointers are still null here and are set one by one below; Show tests each of them
  // before writing.
  auto& profile = screen.AddComponent<ProfileScreenBehaviour>(&player);
  engine::Image& idCard = Panel(scene, screen, "IdCard", kCard, 18);
  Place(idCard.gameObject(), {0, 0}, {0.45f, 1}, {0, 0}, {48, 24}, {-72, -110});
  profile.nickname = &Label(scene, idCard.gameObject(), "Nickname", "", 34, kText, TextAnchor::MiddleLeft, true);
  Place(profile.nickname->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-48, 50});
  profile.factNames = &Label(scene, idCard.gameObject(), "FactNames", "", 22, kMuted, TextAnchor::UpperLeft);
  Place(profile.factNames->gameObject(), {0, 0}, {0.55f, 1}, {0, 0}, {24, 20}, {-24, -100});
  // Same font size, vertical offset and height as the names on the left, so the five rows stay
  // level.
  profile.factValues = &Label(scene, idCard.gameObject(), "FactValues", "", 22, kText, TextAnchor::UpperRight, true);
  Place(profile.factValues->gameObject(), {0.55f, 0}, {1, 1}, {1, 0}, {-24, 20}, {-24, -100});
  engine::Image& bestsCard = Panel(scene, screen, "Bests", kCard, 18);
  Place(bestsCard.gameObject(), {0.45f, 0}, {1, 1}, {0, 0}, {24, 24}, {-72, -110});
  engine::Text& bestsTitle = Label(scene, bestsCard.gameObject(), "Title", "Best times", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(bestsTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-48, 36});
  // Names and times both span the whole card, one aligned left and the other right. They share
  // size 21 and the same vertical figures to keep each time level with its track, and the full
  // width leaves room for the hint shown when there are no times.
  profile.bestNames = &Label(scene, bestsCard.gameObject(), "Names", "", 21, kText, TextAnchor::UpperLeft);
  Place(profile.bestNames->gameObject(), {0, 0}, {1, 1}, {0, 0}, {24, 20}, {-48, -80});
  profile.bestTimes = &Label(scene, bestsCard.gameObject(), "Times", "", 21, kGold, TextAnchor::UpperRight, true);
  Place(profile.bestTimes->gameObject(), {0, 0}, {1, 1}, {1, 0}, {-24, 20}, {-48, -80});
  return profile;
}

}  // namespace Redirar
