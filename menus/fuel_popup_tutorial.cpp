/*
 * Hangs a hint on a button and retires it at the first press. At start the player's tutorial
 * progress decides whether the hint shows, and only then is the button listened to. The press
 * hides the hint, stops listening, may start a short countdown, and saves the progress so that the
 * hint stays away from then on.
 */
#include "menus/fuel_popup_tutorial.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fuel/fuel_state.h"
#include "widgets/menu_style.h"
#include "widgets/popups.h"
#include "startup/player_behaviour.h"

namespace Redirar::Tutorials {

void FuelPopupTutorialBehaviour::OnStart() {
  if (!tooltip || !player || !button) return;
  // The header's button decides in its first frame whether it can be used; ask as it does.
  const Kestrix::FuelState* fuel = Kestrix::FuelState::GetInstance();
  const bool usable = fuel && fuel->IsInitialized() && player->tutorial().FirstLap();
  if (!usable || player->tutorial().FuelPopup()) {
    tooltip->gameObject().SetActive(false);
    return;
  }
  tooltip->gameObject().SetActive(true);
  tooltip->Show();
  // A token of 0 means not subscribed, so a second start cannot add a second handler.
  if (!click_) click_ = button->onClick.Subscribe([this] { Clicked(); });
}

// Clicked calls this too. Clearing the token makes any further call do nothing.
void FuelPopupTutorialBehaviour::OnDisable() {
  if (click_ && button) button->onClick.Unsubscribe(click_);
  click_ = 0;
}

void FuelPopupTutorialBehaviour::Clicked() {
  if (tooltip) tooltip->gameObject().SetActive(false);
  OnDisable();
  // Only a canister that is ready gets the countdown (30 by default); one still counting down
  // keeps its own time.
  if (Kestrix::FuelState* fuel = Kestrix::FuelState::GetInstance(); fuel && fuel->IsFreeFuelReady())
    fuel->SetFreeAfter(tutorialCountdown, static_cast<float>(engine().time().realtimeSinceStartup));
  // Marked before Persist, so that the saved progress includes it.
  player->tutorial().FuelPopupCompleted();
  player->Persist();
}

FuelPopupTutorialBehaviour& AddFuelPopupTutorial(engine::Scene& scene, engine::Button& button, ::PlayerBehaviour& player) {
  using namespace MenuStyle;
  engine::Image& hint = Panel(scene, button.gameObject(), "Tooltip", kGold, 10);
  hint.raycastTarget = false;
  // Under the button's left half, clear of the trophies' hint on its right.
  Place(hint.gameObject(), {0, 0}, {0, 0}, {1, 1}, {34, -8}, {200, 34});
  engine::Text& text = Label(scene, hint.gameObject(), "Text", "Refuel here for free", 14, kBackground,
                             engine::TextAnchor::MiddleCenter, true);
  auto& tooltip = hint.gameObject().AddComponent<TooltipBehaviour>(&text);
  hint.gameObject().SetActive(false);
  return button.gameObject().AddComponent<FuelPopupTutorialBehaviour>(&tooltip, &player, &button);
}

}  // namespace Redirar::Tutorials
