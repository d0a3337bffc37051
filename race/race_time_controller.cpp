#include "race/race_time_controller.h"
#include "race/room_race.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "race/draw_time.h"
#include "race/penalties.h"
#include "model/race_records.h"
#include "race/race_start_controller.h"

// Resets the totals only: a running clock keeps running and an invalid time stays invalid.
void RaceTimeController::ResetTime() {
  actualTime = 0;
  penalties = 0;
}

void RaceTimeController::OnCreate() { ResetTime(); }

void RaceTimeController::OnEnable() {
  // The finish needs no handler here: the finish line stops the clock itself (Finish)
  // before it tells anyone.
  subscriptions_.Add(RaceStartController::onRaceStart, [this] { StartTime(); });
  subscriptions_.Add(PenaltyZoneController::onPenaltyZoneTriggered, [this] { SetFalseTime(); });
}

void RaceTimeController::OnDisable() { subscriptions_.Clear(); }

void RaceTimeController::OnStart() {
  drawRaceTime = gameObject().GetComponent<DrawRaceTime>();
  drawBestTime = gameObject().GetComponent<DrawBestTime>();
  if (drawBestTime) drawBestTime->DrawTime(BestTime());
}

// The R key restarts the race, but not from here: RestartKeyBehaviour presses the pause
// menu's restart button, so a restart by key pays the same fuel as one by click.
void RaceTimeController::OnFrame() {
  if (runTime) actualTime += engine().time().deltaTime;
  if (drawRaceTime) drawRaceTime->DrawTime(actualTime, falseTime, penaltyTime);
}

void RaceTimeController::SetActualTime() { records_.ActualStats().RoundTime = actualTime; }

LapResult RaceTimeController::Finish() {
  StopTime();
  SetActualTime();
  return LapResult{actualTime, records_.ActualStats().GapTimes(), penalties, !falseTime};
}

void RaceTimeController::SaveActualTime() {
  SetActualTime();
  const Statistic& actual = records_.ActualStats();
  const float best = records_.Stats().RoundTime;
  // Zero or less means no record yet. An equal time keeps the old record.
  if (best <= 0 || actual.RoundTime < best) {
    records_.SaveStats(actual);
    if (drawBestTime) drawBestTime->DrawTime(actual.RoundTime);
  }
}

void RaceTimeController::OnPenalty() {
  actualTime += 1.0f;
  penalties += 1.0f;
  penaltyTime = true;
  // Restarts the warning: with penalties at 0 s and 0.5 s the colour lasts until 1.5 s, where the
  // first routine would have ended it at 1 s.
  StopRoutine(indication_);
  indication_ = StartRoutine(PenaltyIndication());
}

engine::Routine RaceTimeController::PenaltyIndication() {
  co_await engine::WaitSeconds(1);
  penaltyTime = false;
}

float RaceTimeController::BestTime() const {
  if (Race::InRoomRace() && Race::Rooms().playerTime) return Race::Rooms().playerTime();
  return records_.Stats().RoundTime;
}
