/*
 * Fills the given screen with a title and one centred block of fixed text.
 */
#include "menus/credits_screen.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

void BuildCreditsScreen(engine::Scene& scene, engine::GameObject& screen) {
  ScreenTitle(scene, screen, "Credits");
  engine::Text& creditsText = Label(scene, screen, "Text",
                                    "REDIRAR\n\nGame design, code and tracks\nthe Redirar team\n\n"
                                    "Text set in DejaVu Sans\nPhysics by Bullet  ·  Windows by SDL  ·  UI through Dear ImGui\n\n"
                                    "Thanks for racing.",
                                    22, kText, TextAnchor::MiddleCenter);
  // Stretched over the whole screen: the size is taken off the parent's, leaving 48 units at each
  // side, and the shift down makes that 80 above, for the title, and 20 below.
  Place(creditsText.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-96, -100});
}

}  // namespace Redirar
