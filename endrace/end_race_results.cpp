/*
 * Puts a finished race before the player, first on the HUD's time panel, then behind a fade, then
 * on the statistics screen. Callers draw the difference before fading in, fill the statistics
 * while the overlay covers the race, and fade out last. Apart from the settings, what it works on
 * comes through the data struct, and missing screen objects are skipped. ShowDelivery belongs
 * after PopulateRaceStatsWithData, since it may replace the times that one set.
 */
#include "endrace/end_race_results.h"

#include <spdlog/spdlog.h>

#include "endrace/race_stats_behaviour.h"
#include "endrace/room_interfaces.h"
#include "engine/game_object.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "race/race_time_controller.h"
#include "scenes/race_state_machine_behaviour.h"
#include "widgets/popups.h"

void EndRaceResults::DrawRaceTimeDifference(const LapResult& lap, TrackTime referenceTime, const RoomState* room) {
  RaceTimeBehaviour* panel = data.raceTime ? *data.raceTime : nullptr;
  if (!panel) return;
  const auto& palette = Redirar::Palette();
  const float reference = referenceTime.seconds();
  const float time = lap.raceTime;
  const float difference = DisplayedDifference(time, reference);
  // Without a reference the lap's own time is shown. An equal time counts as slower: 60.0 against
  // 60.0 gets a plus and the error colour.
  if (reference <= 0) {
    panel->SetTime(TrackTime(time));
    panel->SetBackground(palette.background);
  } else if (difference >= 0) {
    panel->SetSplitTime(difference, "+");
    panel->SetBackground(palette.error);
  } else {
    panel->SetSplitTime(difference, "-");
    // With an own best of 60.0, a lap of 58.9 gets the record colour if the leader has 59.0, and
    // the success colour if the leader has 58.0.
    const TrackTime leader = room ? room->LeaderTime() : TrackTime();
    panel->SetBackground(room && !leader.IsEmpty() && time < leader.seconds() ? palette.worldRecord : palette.success);
  }
  panel->gameObject().SetActive(true);
}

engine::Routine EndRaceResults::FadeInAndShowEnd(const char* trigger) {
  if (data.overlay) {
    data.overlay->gameObject().SetActive(true);
    data.overlay->FadeIn();
  }
  co_await engine::NextFrame();
  while (data.overlay && data.overlay->FadeInProgress()) co_await engine::NextFrame();
  if (data.raceStateMachine) data.raceStateMachine->Machine().SetTrigger(trigger);
}

engine::Routine EndRaceResults::EndCameraAndFadeOut() {
  if (data.setCamera) data.setCamera(true);
  co_await engine::WaitSeconds(data.waitAfterFade);
  // Hidden while the overlay still covers them, so they are not seen to vanish.
  if (data.raceTimes) data.raceTimes->SetActive(false);
  if (data.overlay) data.overlay->FadeOut();
  co_await engine::NextFrame();
  while (data.overlay && data.overlay->FadeInProgress()) co_await engine::NextFrame();
  if (data.overlay) data.overlay->gameObject().SetActive(false);
}

void EndRaceResults::PopulateRaceStatsWithData(const LapResult& lap, std::uint32_t nationalRank, std::uint32_t worldRank,
                                               bool falseTime) {
  if (!data.raceStats) return;
  // Both times are brought to whole milliseconds, so the comparison below agrees with what is
  // stored.
  const TrackTime best = TrackTime::createFromMilliseconds(TrackTime(settings_->Stats().RoundTime).ToMilliseconds());
  // The lap, not the race's record: the upload's answer has written the server's time there.
  const TrackTime race = TrackTime::createFromMilliseconds(TrackTime(lap.raceTime).ToMilliseconds());
  data.raceStats->SetTimes(best, race, falseTime);
  data.raceStats->SetReaction(settings_->ActualStats().StartReaction);
  data.raceStats->SetTopSpeed(settings_->ActualStats().TopSpeed(),
                              settings_->SpeedUnit() == Statistic::kMph ? "mph" : "km/h");
  data.raceStats->SetTotalPenalty(lap.penalties);
  TrackTime goal = race;
  // The goal starts from the better valid time: best 60 and race 61 give 60, race 58 gives 58.
  // Without a best it is the race's time, even an invalid one.
  if ((falseTime || !(race < best)) && !best.IsEmpty()) goal = best;
  try {
    const TrackData track = data.tracksList->getTrackByScene(settings_->GetRound().Id);
    data.raceStats->SetNextGoal(track.trophyTimes.nextTrophy(goal).time());
  } catch (const std::exception& e) {
    spdlog::warn("No next goal: {}", e.what());
  }
  const Statistic stored = settings_->getTrackStatistic(settings_->GetRound().Id);
  data.raceStats->SetNationalRank(nationalRank, stored.NationalRank);
  data.raceStats->SetWorldRank(worldRank, stored.WorldRank);
}

void EndRaceResults::ShowDelivery(TimeDelivery delivery, const LapResult& lap, bool falseTime) {
  if (!data.raceStats) return;
  data.raceStats->SetUploadNotice(DeliveryNotice(delivery));
  // The device's best is now this time, waiting to be sent.
  if (delivery == TimeDelivery::Kept) {
    const TrackTime kept = TrackTime::createFromMilliseconds(TrackTime(lap.raceTime).ToMilliseconds());
    // Both columns get the same time, replacing the older best.
    data.raceStats->SetTimes(kept, kept, falseTime);
  }
}

const char* DeliveryNotice(TimeDelivery delivery) {
  switch (delivery) {
    case TimeDelivery::Kept: return kTimeKeptText;
    case TimeDelivery::Lost: return kTimeLostText;
    // An empty text also clears an earlier notice.
    default: return "";
  }
}
