/*
 * Shows one lap with up to three choices and waits for the picked one to answer. Open stores the
 * lap and shows the buttons that have an action, so the actions must be assigned before it. Pick
 * locks the choices and passes the action a callback, which unlocks them and then closes the popup
 * or shows the problem.
 */
#include "menus/lap_choice_popup.h"

#include <fmt/format.h>

#include "engine/game_object.h"
#include "engine/liveness.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_builders.h"
#include "widgets/ui_builders.h"

namespace Redirar {

void LapChoicePopup::Open(const BoardLap& lap) {
  lap_ = lap;
  if (title) title->text = fmt::format("{}. {}   {}", lap.rank, lap.nickname, lap.time.ToString());
  if (status) status->text.clear();
  // Goes through pointers to the actions, so the functions are not copied; an empty one hides its
  // button.
  for (auto [button, action] : {std::pair{raceButton, &raceAgainst}, {watchButton, &watch}, {compareButton, &compare}})
    if (button) button->gameObject().SetActive(static_cast<bool>(*action));
  SetBusy(false);
  BasePopupBehaviour::Open();
}

void LapChoicePopup::Close() {
  // A download under way finishes into the store; only its answer is no longer shown.
  ++opening_;
  busy_ = false;
  BasePopupBehaviour::Close();
}

void LapChoicePopup::Pick(const Action& action) {
  if (!action || !lap_ || busy_) return;
  // Busy state and status text are set before the action runs, because it may answer at once. Set
  // afterwards, they would lock the popup again with no answer left to come.
  SetBusy(true);
  if (status) status->text = "Downloading the lap...";
  action(*lap_, liveness_.Guard([this, opening = opening_](const std::string& problem) {
    if (opening != opening_) return;
    SetBusy(false);
    if (problem.empty()) return Close();
    if (status) status->text = problem;
  }));
}

void LapChoicePopup::SetBusy(bool busy) {
  busy_ = busy;
  for (engine::Button* b : {raceButton, watchButton, compareButton})
    if (b) b->SetInteractable(!busy);
}

LapChoicePopup& BuildLapChoicePopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "LapChoice", {560, 440}, "");
  f.title->fontSize = 26;
  auto& popup = f.panel->AddComponent<LapChoicePopup>();
  popup.title = f.title;
  // Takes a pointer to the member, not the action itself: the actions are still empty here, and
  // the button reads the current one when pressed.
  auto choice = [&](const char* name, const char* caption, float y, LapChoicePopup::Action LapChoicePopup::*action) {
    engine::Button& b = Race::AddButton(scene, *f.panel, name, caption, {0.5f, 1}, {0, y}, {420, 56});
    b.onClick.Subscribe([&popup, action] { popup.Pick(popup.*action); });
    return &b;
  };
  popup.raceButton = choice("RaceAgainst", "Race against this lap", -104, &LapChoicePopup::raceAgainst);
  popup.watchButton = choice("Watch", "Watch this lap", -170, &LapChoicePopup::watch);
  popup.compareButton = choice("Compare", "Compare with my best", -236, &LapChoicePopup::compare);
  popup.status = &Race::AddLabel(scene, *f.panel, "Status", {0.5f, 0}, {0, 120}, {500, 40}, 18);
  popup.status->wrap = true;
  popup.closeButton = &AddPopupButton(scene, *f.panel, "Close", "Close", 0, 200);
  popup.closeButton->onClick.Subscribe([&popup] { popup.Close(); });
  popup.cancelButton = popup.closeButton;
  return popup;
}

}  // namespace Redirar
