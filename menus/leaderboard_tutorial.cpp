/*
 * A late-frame poll waits for the button to exist, builds the tooltip over it and leaves Bind to
 * show or hide it from the player's tutorial record. The first click ends the hint: the
 * subscription and tooltip go, and the step is recorded and persisted.
 */
#include "menus/leaderboard_tutorial.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/menu_style.h"
#include "widgets/popups.h"
#include "startup/player_behaviour.h"

namespace Redirar::Tutorials {

// A null lookup just means another try on the next late frame. A built tooltip or done_ stops the
// polling.
void LeaderboardTutorialBehaviour::OnLateFrame() {
  if (tooltip || done_ || !tooltipTemplate || !leaderboardButton) return;
  button_ = leaderboardButton();
  if (!button_) return;
  tooltip = &tooltipTemplate(gameObject().scene(), button_->gameObject());
  tooltip->SetText(text);
  Bind();
}

// This runs after building and again on enable, so the click_ test keeps one press from being
// subscribed twice.
void LeaderboardTutorialBehaviour::Bind() {
  if (!tooltip || !player || !button_) return;
  if (player->tutorial().Leaderboard()) {
    tooltip->gameObject().SetActive(false);
    return;
  }
  tooltip->gameObject().SetActive(true);
  if (!click_) click_ = button_->onClick.Subscribe([this] { Complete(); });
}

void LeaderboardTutorialBehaviour::OnDisable() {
  if (click_ && button_) button_->onClick.Unsubscribe(click_);
  click_ = 0;
}

// A subscription exists only if Bind found a player, so player needs no test here. done_ matters
// because clearing tooltip alone would let OnLateFrame build another.
void LeaderboardTutorialBehaviour::Complete() {
  OnDisable();
  if (tooltip) engine().Destroy(tooltip->gameObject());
  tooltip = nullptr;
  done_ = true;
  player->tutorial().LeaderboardCompleted();
  player->Persist();
}

namespace {

// Depth-first search below root; root itself is not tested, and the first match wins.
engine::GameObject* FindNamed(engine::GameObject& root, const std::string& name) {
  for (engine::GameObject* child : root.Children()) {
    if (child->Name() == name) return child;
    if (engine::GameObject* found = FindNamed(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void AddLeaderboardTutorial(engine::Scene& scene, engine::GameObject& tiles, ::PlayerBehaviour& player) {
  using namespace MenuStyle;
  auto tooltip = [](engine::Scene& s, engine::GameObject& parent) -> TooltipBehaviour& {
    engine::Image& hint = Panel(s, parent, "LeaderboardTooltip", kGold, 10);
    hint.raycastTarget = false;
    Place(hint.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {300, 34});
    engine::Text& label = Label(s, hint.gameObject(), "Text", "", 14, kBackground, engine::TextAnchor::MiddleCenter, true);
    auto& behaviour = hint.gameObject().AddComponent<TooltipBehaviour>(&label);
    hint.gameObject().SetActive(false);
    return behaviour;
  };
  // The lookup holds tiles by reference, so that object must outlive this behaviour.
  auto button = [&tiles]() -> engine::Button* {
    engine::GameObject* tile = FindNamed(tiles, "Tile Rankings");
    return tile ? tile->GetComponent<engine::Button>() : nullptr;
  };
  // Beside the tile menu, which makes its tiles anew when it starts.
  scene.CreateObject("LeaderboardTutorial")
      .AddComponent<LeaderboardTutorialBehaviour>(tooltip, &player, button, "See how you rank against the world");
}

}  // namespace Redirar::Tutorials
