/*
 * Answers a false start in two independent ways, a warning placed in the race interface and a
 * delayed reload of the race, each with its own subscription and its own once-only flag.
 */
#include "race/false_start.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "race/race_start_controller.h"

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
  // Set before the routine starts, so reports arriving during the delay cannot queue a second
  // reload.
  isRestartCalled = true;
  StartRoutine(RestartLater());
}

engine::Routine FalseStartRestart::RestartLater() {
  // The race goes on meanwhile: the lights still go out and the clock runs.
  co_await engine::WaitSeconds(delay);
  if (loader) loader();
}
