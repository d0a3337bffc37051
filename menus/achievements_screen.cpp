/*
 * Builds a fixed set of rows once and refills them from a source callback on each Refresh, which
 * also runs whenever the behaviour is enabled. A source without a value switches the screen from
 * the summary and rows to the sign-in message. Rows past the end of the list are hidden; entries
 * past the last row are not drawn, though the summary still counts them.
 */
#include "menus/achievements_screen.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "widgets/menu_style.h"

namespace Redirar {

using engine::TextAnchor;
using namespace MenuStyle;

// The unlocked flag is tested first, so an achievement at 25 of 25 steps reads "Unlocked" once the
// flag is set. Without the flag, 7 of 25 reads "7 / 25", and a total of 0 marks one that has no
// steps to count.
std::string AchievementProgressText(const AchievementProgress& a) {
  if (a.unlocked) return "Unlocked";
  if (a.totalSteps > 0) return std::to_string(a.steps) + " / " + std::to_string(a.totalSteps);
  return "Locked";
}

void AchievementsScreenBehaviour::Refresh() {
  // Asked once per refresh, so message, summary and rows all come from the same list. An unset
  // source counts as having no user.
  const auto list = source ? source() : std::nullopt;
  if (message) message->gameObject().SetActive(!list);
  // The builder sets summary only after AddComponent has returned, so a refresh before that has to
  // do without it.
  if (summary) {
    summary->gameObject().SetActive(list.has_value());
    const auto unlocked = list ? std::count_if(list->begin(), list->end(), [](const auto& a) { return a.unlocked; }) : 0;
    if (list) summary->text = std::to_string(unlocked) + " of " + std::to_string(list->size()) + " unlocked";
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool shown = list && i < list->size();
    rows[i].panel->SetActive(shown);
    if (!shown) continue;
    const AchievementProgress& a = (*list)[i];
    rows[i].name->text = a.name;
    // Both colours are set on every pass because a row is reused: after a change in the list it
    // may still carry the colour of another achievement.
    rows[i].name->SetColor(a.unlocked ? kText : kMuted);
    rows[i].description->text = a.description;
    rows[i].progress->text = AchievementProgressText(a);
    rows[i].progress->SetColor(a.unlocked ? kSuccess : kMuted);
  }
}

AchievementsScreenBehaviour& BuildAchievementsScreen(engine::Scene& scene, engine::GameObject& screen,
                                                     AchievementsScreenBehaviour::Source source, int capacity) {
  ScreenTitle(scene, screen, "Achievements");
  constexpr float kTop = -96, kRowHeight = 50, kSpacing = 56;
  std::vector<AchievementsScreenBehaviour::Row> rows;
  for (int i = 0; i < capacity; ++i) {
    engine::Image& panel = Panel(scene, screen, "Achievement" + std::to_string(i), kCard, 10);
    // The vertical offsets run -96, -152, -208 and so on; a spacing of 56 with rows 50 high leaves
    // a gap of 6.
    Place(panel.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, kTop - i * kSpacing}, {900, kRowHeight});
    engine::Text& name = Label(scene, panel.gameObject(), "Name", "", 20, kText, TextAnchor::MiddleLeft, true);
    Place(name.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {20, 0}, {240, 0});
    engine::Text& description = Label(scene, panel.gameObject(), "Description", "", 17, kMuted, TextAnchor::MiddleLeft);
    Place(description.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {270, 0}, {480, 0});
    engine::Text& progress = Label(scene, panel.gameObject(), "Progress", "", 18, kMuted, TextAnchor::MiddleRight, true);
    Place(progress.gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-20, 0}, {140, 0});
    // Aggregate initialisation: the order has to match the fields of Row. Three of them are the
    // same pointer type, so the compiler would not notice a swap.
    rows.push_back({&panel.gameObject(), &name, &description, &progress});
  }
  engine::Text& message = Label(scene, screen, "SignIn",
                                "Achievements are kept by the games service.\nTurn it on in the settings to earn them.",
                                22, kMuted, TextAnchor::MiddleCenter);
  Place(message.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-96, -100});
  // Level with the title, over the right end of the rows.
  engine::Text& summary = Label(scene, screen, "Summary", "", 20, kMuted, TextAnchor::MiddleRight, true);
  Place(summary.gameObject(), {0.5f, 1}, {0.5f, 1}, {1, 1}, {450, -18}, {400, 56});
  auto& behaviour = screen.AddComponent<AchievementsScreenBehaviour>(std::move(source), std::move(rows), &message);
  behaviour.summary = &summary;
  return behaviour;
}

}  // namespace Redirar
