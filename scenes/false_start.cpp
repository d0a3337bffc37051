/*
 * Three separate listeners on the false-start event, each subscribed only while enabled. The
 * warning builds its object at once, while the restart and the tutorial start a routine that waits
 * and then calls the loader or opens the popup. Each keeps its own flag, which disabling does not
 * clear, so one object reacts once in its life.
 */
#include "scenes/false_start.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "race/race_start_controller.h"
#include "scenes/race_state_machine_behaviour.h"
#include "model/session.h"

void FalseStartWarning::OnEnable() {
  subscriptions_.Add(RaceStartController::onFalseStart, [this] { FalseStart(); });
}

void FalseStartWarning::FalseStart() {
  if (started) return;
  started = true;
  if (raceInterface && warningTemplate_) warning = &warningTemplate_(scene(), *raceInterface);
}

void FalseStartRestart::OnEnable() {
  subscriptions_.Add(RaceStartController::onFalseStart, [this] { FalseStart(); });
}

void FalseStartRestart::FalseStart() {
  if (isRestartCalled) return;
  // Set before the routine starts, so reports during the wait cannot queue a second reload.
  isRestartCalled = true;
  StartRoutine(RestartLater());
}

engine::Routine FalseStartRestart::RestartLater() {
  // The race goes on meanwhile: the lights still go out and the clock runs.
  co_await engine::WaitSeconds(delay);
  if (loader) loader();
}

void FalseStartTutorialPopupBehaviour::Open() {
  gameObject().SetActive(true);
  if (auto* parent = gameObject().Parent()) parent->SetActive(true);
}

void FalseStartTutorialPopupBehaviour::Close() {
  gameObject().SetActive(false);
  if (auto* parent = gameObject().Parent()) parent->SetActive(false);
}

// Needs the parent active as well, which is why Open switches on both.
bool FalseStartTutorialPopupBehaviour::IsOpen() const { return gameObject().ActiveInHierarchy(); }

void FalseStartTutorial::OnEnable() {
  subscriptions_.Add(RaceStartController::onFalseStart, [this] { FalseStart(); });
}

void FalseStartTutorial::FalseStart() {
  if (started) return;
  started = true;
  StartRoutine(ShowLater());
}

engine::Routine FalseStartTutorial::ShowLater() {
  co_await engine::WaitSeconds(delay);
  if (race) race->ShowTutorial();
  if (scaler) {
    scaler->scaler.enabled = true;
    // Strictly wider: 1920 gets the 1024 by 600 reference, 1280 keeps the one it has.
    if (scaler->ScreenSize().x > 1280) scaler->scaler.referenceResolution = {1024, 600};
  }
  if (popup) popup->Open();
  Kestrix::Saves::Session::GetInstance().falseStartExplained = true;
  // Frozen until the popup's button lets the race go on; sound goes quiet with it.
  engine().time().timeScale = 0;
}
