/*
 * Closes a solo race once: it judges the time, stores a better one with its ghost, reports the
 * race, fills the finish panel and result text, then moves the state machine on after a delay. An
 * invalid time skips storing and reporting but is still shown. It relies on the clock having
 * written RoundTime before Finish runs.
 */
#include "race/solo_race_end.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "ghosts/car_data_collector.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "race/race_records.h"
#include "race/race_state_machine_behaviour.h"
#include "race/race_time_controller.h"
#include "race/track_time.h"
#include "saves/session.h"
#include "services/analytics_initializer.h"
#include "startup/tutorial.h"

namespace Race {

void SoloRaceEnd::OnEnable() {
  subscriptions_.Add(FinishLineController::onFinished, [this] { Finish(); });
}

// The reporter is chosen now: signing in to the games service mid-race counts from the next race.
void SoloRaceEnd::OnStart() {
  achievements_ =
      Vornalis::Achievements::RaceAchievements(Vornalis::Achievements::AchievementReporterFactory::CreateReporter());
}

// Takes the data by value because the routine outlives Finish's locals. Achievements are processed
// one at a time, each waiting for the one before.
engine::Routine SoloRaceEnd::ReportAchievements(Vornalis::Achievements::FinishedRaceData data) {
  for (const auto& achievement : achievements_) co_await achievement->process(data);
}

void SoloRaceEnd::DrawRaceTimeDifference(float time, float best) {
  if (!raceTime) return;
  const auto& palette = Redirar::Palette();
  const float difference = DisplayedDifference(time, best);
  // Without a stored best there is nothing to compare, so the plain time is shown. A dead heat
  // counts as "+" and gets the error colour.
  if (best <= 0) {
    raceTime->SetTime(TrackTime(time));
    raceTime->SetBackground(palette.background);
  } else if (difference >= 0) {
    raceTime->SetSplitTime(difference, "+");
    raceTime->SetBackground(palette.error);
  } else {
    raceTime->SetSplitTime(difference, "-");
    raceTime->SetBackground(palette.success);
  }
  raceTime->gameObject().SetActive(true);
}

void SoloRaceEnd::Finish() {
  // Later finish events are ignored, so nothing is saved or reported twice.
  if (ended_ || !clock) return;
  ended_ = true;
  const bool valid = !clock->FalseTime();
  // Read before SaveActualTime overwrites the record. With a best of 62.0 and a time of 60.5,
  // reading it afterwards would compare 60.5 with itself.
  const float best = clock->BestTime();
  const float time = clock->Records().ActualStats().RoundTime;
  if (valid) {
    // The same test as in SaveActualTime, so the best ghost and the best time change together.
    if ((best <= 0 || time < best) && collector) {
      collector->SetCollectionId("playerBest");
      collector->SaveCollection();
    }
    clock->SaveActualTime();
    const Statistic& stats = clock->Records().ActualStats();
    Tracking::AnalyticsInitializer::GetInstance().analytics().LogFinishedRace(
        trackName, time, stats.TopSpeed(), stats.StartReaction, RaceTimeController::penalties, controlsScheme);
    Vornalis::Achievements::FinishedRaceData data;
    // Clamped first because converting a float outside the 16-bit range is undefined; 70000
    // becomes 65535.
    data.TopSpeed = static_cast<std::uint16_t>(std::clamp(stats.TopSpeedInKmh(speedUnit), 0.0f, 65535.0f));
    data.penalties = Penalty::PenaltyTime(RaceTimeController::penalties);
    data.reactionTime = stats.StartReaction;
    StartRoutine(ReportAchievements(data));
    auto& session = Kestrix::Saves::Session::GetInstance();
    // Clearing the flag makes this happen once per explanation. Without a tutorial the flag stays
    // set.
    if (session.falseStartExplained && tutorial) {
      session.falseStartExplained = false;
      tutorial->FalseStartCompleted();
      if (persist) persist();
    }
  }
  DrawRaceTimeDifference(time, best);
  if (resultText) {
    std::string text = valid ? TrackTime(time).ToString() : "Invalid time " + TrackTime(time).ToString();
    const float difference = DisplayedDifference(time, best);
    if (valid && best > 0) text += "   " + FormatTimeDifference(difference >= 0 ? "+" : "-", difference);
    resultText->text = text;
  }
  StartRoutine(ShowResultsLater());
}

engine::Routine SoloRaceEnd::ShowResultsLater() {
  co_await engine::WaitSeconds(resultsDelay);
  if (machine) machine->Machine().SetTrigger("EndRace");
  Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen("Results");
}

}  // namespace Race
