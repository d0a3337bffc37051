/*
 * Runs the sequence between the finish line and the results as routines that wait for fades and
 * server answers. A finish takes one of two roads: a solo race, which gives one result, or a lap
 * in a multiplayer room, which more laps may follow until the room ends. Values an upload can
 * change are copied before it starts. Flags keep a second finish from starting beside a running
 * procedure, and a room that ends during a lap's procedure is dealt with at its tail. OnStart
 * makes the pieces the procedures use, so it has to run first.
 */
#include "endrace/end_race_manager.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>

#include "api/api.h"
#include "endrace/race_stats_behaviour.h"
#include "engine/game_object.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/ghost_upload.h"
#include "leaderboards/trophies_positions.h"
#include "model/session.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "race/checkpoint_controller.h"
#include "race/penalties.h"
#include "saves/base64.h"
#include "scenes/race_state_machine_behaviour.h"
#include "services/achievements.h"
#include "services/analytics.h"
#include "startup/player_behaviour.h"
#include "widgets/popups.h"

std::vector<engine::BaseBehaviour::Dependency> EndRaceManager::Dependencies() const {
  return {{"raceTimeController", data.raceTimeController != nullptr},
          {"collector", data.collector != nullptr},
          {"raceStateMachine", data.raceStateMachine != nullptr},
          {"tracksList", data.tracksList != nullptr},
          {"rewardsSystem", data.rewardsSystem != nullptr},
          {"player", data.player != nullptr},
          {"overlay", data.overlay != nullptr}};
}

void EndRaceManager::OnEnable() {
  // Emplacing ends a batch left from an earlier enable before it opens the new one.
  recordsBatch_.emplace();
  // No penalty-zone handler: the finish says whether the lap is valid, and a zone the car
  // rolls into after the line does not change a result already on its way to the server.
  subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult& lap) { DoEndRace(lap); });
  if (data.multiplayer) subscriptions_.Add(data.multiplayer->OnRaceEnd(), [this] { EndMultiplayer(); });
}

void EndRaceManager::OnStart() {
  // The settings come first because the pieces below are built on a reference to them. The pieces
  // in turn must exist before the check at the end of this method, which can start the room's end
  // procedure at once.
  settings_ = &GameSettings::GetInstance();
  session_ = &Kestrix::Saves::Session::GetInstance();
  endMultiplayerRaceRunning = endMultiplayerRunning = false;
  if (data.raceStats) data.raceStats->Deactivate();
  if (data.overlay) data.overlay->gameObject().SetActive(false);
  upload_ = std::make_unique<EndRaceUpload>(
      *this, Redirar::Api::GetInstance(), *settings_,
      EndRaceUploadData{data.tracksList, data.analytics, data.popups, data.gamesService});
  rewards_ = std::make_unique<EndRaceRewards>(
      EndRaceRewardsData{data.rewardsSystem, data.progress, data.analytics, data.fuelInitializer});
  results_ = std::make_unique<EndRaceResults>(
      *settings_, EndRaceResultsData{data.overlay, data.raceStateMachine, data.raceStats, data.tracksList, data.raceTime,
                                     data.raceTimes, data.setCamera, data.waitAfterFade});
  settings_->resetActualStatistic();
  // A room that ended while its track was loading ends this race at once.
  if (data.multiplayer && data.multiplayer->HasLoadedTrack() && data.multiplayer->HasFinished()) EndMultiplayer();
}

Statistic EndRaceManager::StoredTrackStatistic() const {
  return settings_->getTrackStatistic(settings_->GetRound().Id);
}

// A stored time of zero or less means there is none yet. IsBetterTime alone misses that case: a
// first lap of 61,234 ms is not below 0 ms, so callers have to ask both.
bool EndRaceManager::IsFirstTime() const { return settings_->Stats().RoundTime <= 0; }
// In whole milliseconds, as the server compares and stores times: the stored best is a
// millisecond value, and a race a fraction of one faster is the same time.
bool EndRaceManager::IsBetterTime() const {
  return TrackTime(lap_.raceTime).ToMilliseconds() <
         TrackTime(settings_->Stats().RoundTime).ToMilliseconds();
}

// The time the lap is measured against, not the lap's own: the player's time in the room, or the
// stored best in a solo race.
TrackTime EndRaceManager::RaceTime() const {
  if (data.multiplayer && data.multiplayer->HasLoadedTrack()) return data.multiplayer->PlayerTime();
  return TrackTime(settings_->Stats().RoundTime);
}

// Without a collector the ghost is an empty string. With analytics the collector does the encoding
// itself; without, the ghost file is built and put into base64 here, and a failed compression is
// logged.
std::string EndRaceManager::EncodeShadowCar() {
  if (!data.collector) return {};
  if (data.analytics) return data.collector->EncodeCollection(*data.analytics);
  return Kestrix::Saves::EncodeBase64(UploadGhostFile(data.collector->Collection(), [] {
    spdlog::error("Failed to compress ghost with LZ4");
  }));
}

// Saves the same recording under up to three ids, one after the other. The player's best is
// overwritten without a comparison, so call this only for a time already found to be new.
void EndRaceManager::SaveShadowCar(bool isNationalRecord, bool isWorldRecord) {
  if (!data.collector) return;
  auto saveAs = [&](ShadowType type) {
    data.collector->SetCollectionId(ShadowTypeTranslation::Translate(type));
    data.collector->SaveCollection();
  };
  saveAs(ShadowType::PlayerBest);
  if (isNationalRecord) saveAs(ShadowType::NationalBest);
  if (isWorldRecord) saveAs(ShadowType::WorldBest);
}

void EndRaceManager::SaveActualTime() { settings_->SaveStats(settings_->ActualStats()); }

const std::vector<TrophyData>& EndRaceManager::Rewards() const {
  // Gives callers a list that outlives the call even before OnStart has made the rewards piece.
  static const std::vector<TrophyData> none;
  return rewards_ ? rewards_->Rewards() : none;
}

void EndRaceManager::DoEndRace(const LapResult& lap) {
  const bool room = data.multiplayer && data.multiplayer->HasLoadedTrack();
  // A solo race ends once: after its procedure the stored result keeps blocking further finishes.
  // A room takes lap after lap and refuses one only while a procedure is running. The check stands
  // before lap_ is replaced, because a waiting procedure still reads it.
  const bool busy = room ? endMultiplayerRunning || endMultiplayerRaceRunning : running_ || result_.has_value();
  if (busy) return;
  lap_ = lap;
  if (!lap.isValidTime) SetFalseTime();
  if (room)
    StartRoutine(EndMultiplayerRaceProcedure());
  else
    StartRoutine(EndRaceProcedure());
}

engine::Routine EndRaceManager::EndRaceProcedure() {
  running_ = true;
  // Inside the finish event; the lap is the one it carried.
  TrophiesPositions trophies = settings_->load<TrophiesPositions>("trophiesPositions").value_or(TrophiesPositions{});
  // Read now because the upload's answer writes to the stored statistic. The same holds for the
  // track's ranks and the new-time check below, which would otherwise compare the lap with itself.
  const float bestTime = settings_->Stats().RoundTime;
  const float raceTime = lap_.raceTime;
  const std::vector<std::int64_t> splits = lap_.SplitMilliseconds();
  std::uint32_t worldBefore = trophies.worldRank;
  std::uint32_t nationalBefore = trophies.nationalRank;
  const std::uint32_t trophiesBefore = data.player->trophies();
  std::uint32_t trophiesAfter = trophiesBefore;
  const std::uint32_t coinsBefore = data.player->currency();
  std::uint32_t coinsAfter = coinsBefore;
  const std::string trackScene = settings_->GetRound().Id;
  const Statistic storedTrack = StoredTrackStatistic();
  const std::uint32_t trackNationalRank = storedTrack.NationalRank;
  const std::uint32_t trackWorldRank = storedTrack.WorldRank;
  const bool isNewTime = IsBetterTime() || IsFirstTime();
  const bool isValidTime = !falseTime;
  TimeDelivery delivery = TimeDelivery::None;

  results_->DrawRaceTimeDifference(lap_, RaceTime(), nullptr);
  co_await results_->FadeInAndShowEnd("EndRace");
  if (data.car) data.car->SetActive(true);

  if (isValidTime && data.analytics) {
    const Statistic& actual = settings_->ActualStats();
    data.analytics->LogFinishedRace(trackScene, raceTime, actual.TopSpeed(), actual.StartReaction, lap_.penalties,
                                    static_cast<std::int32_t>(settings_->Options().controlsScheme));
  }
  if (data.progress) data.progress->Log("firstRaceTime");
  // The lesson counts as learnt with the first valid race after the explanation; clearing the flag
  // keeps later races from completing it again.
  if (isValidTime && session_->falseStartExplained) {
    session_->falseStartExplained = false;
    data.player->tutorial().FalseStartCompleted();
    data.player->Persist();
  }

  if (isValidTime && isNewTime) {
    TrackData track;
    try {
      track = data.tracksList->getTrackByScene(trackScene);
    } catch (const std::exception& e) {
      spdlog::error("The finished race's track is not in the catalogue: {}", e.what());
    }
    const std::int64_t totalMilliseconds = TrackTime(raceTime).ToMilliseconds();
    const std::vector<TrophyData>& rewards = rewards_->Resolve(TrackTime(raceTime));
    std::string ghost;
    // A slower time is still uploaded, only without a ghost: with a limit of 90 s, a lap of 85 s
    // carries one and a lap of 95 s sends an empty string.
    if (raceTime < track.requiredTimeForUpload) {
      const auto started = std::chrono::steady_clock::now();
      ghost = EncodeShadowCar();
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      if (data.analytics) data.analytics->LogEndRaceTiming(ms, trackScene, "GhostEncoding");
    }
    // Provisional totals. A player with 3 trophies and 200 coins who wins two rewards of 50 and
    // 100 coins gets 5 and 350 here, and goes back to 3 and 200 below if the server did not take
    // the time.
    trophiesAfter += static_cast<std::uint32_t>(rewards.size());
    for (const TrophyData& r : rewards) coinsAfter += r.coins;
    rewards_->LogTrophyProgress(trophiesBefore, trophiesAfter);
    session_->singleplayerWin = !rewards.empty();

    if (data.overlay) data.overlay->ShowLoading();
    // Refreshed before the upload, so that the ranks read next are those from before the new time
    // counted.
    co_await upload_->UpdateTrophiesPosition();
    trophies = settings_->load<TrophiesPositions>("trophiesPositions").value_or(TrophiesPositions{});
    if (trophiesBefore != 0) {
      worldBefore = trophies.worldRank;
      nationalBefore = trophies.nationalRank;
    } else {
      // A player without trophies counts as last.
      worldBefore = trophies.worldPlayers;
      nationalBefore = trophies.nationalPlayers;
    }
    // Named first: a braced temporary inside co_await is destroyed twice by this compiler.
    TimeUploader upload{track, totalMilliseconds, splits, rewards, std::move(ghost)};
    // Has to come before the upload, which moves the uploader and its ghost away.
    upload_->ReportToGamesService(upload);
    co_await upload_->UploadTime(std::move(upload));
    delivery = upload_->Delivery();
    // The second refresh follows the upload so that the ranks shown as after the race can include
    // it.
    if (upload_->TimeUploaded()) {
      co_await upload_->UploadSaveFile();
      co_await upload_->UpdateTrophiesPosition();
    }
    // The second trophy sets the new player's tank up at the server, which knows of the
    // trophies only once it took the time.
    if (TimeUploadedToServer())
      co_await rewards_->NewPlayerFuel(trophiesBefore, trophiesAfter);
    else
      co_await engine::NextFrame();
    if (data.overlay) data.overlay->HideLoading();
    // Read again after the upload, since its ranks choose the extra copies of the ghost: national
    // rank 1 with world rank 7 saves the player's and the national best, but not the world's.
    const Statistic uploaded = StoredTrackStatistic();
    SaveShadowCar(uploaded.NationalRank == 1, uploaded.WorldRank == 1);
    // What was not paid is not shown as paid: the server credits the coins and trophies,
    // and without its answer they come with the next start-up.
    if (!TimeUploadedToServer()) {
      trophiesAfter = trophiesBefore;
      coinsAfter = coinsBefore;
    }
  }

  trophies = settings_->load<TrophiesPositions>("trophiesPositions").value_or(TrophiesPositions{});
  // Rank 0 stands for no rank and is shown as last place: among 800 players it becomes 800.
  if (worldBefore == 0) worldBefore = trophies.worldPlayers;
  if (nationalBefore == 0) nationalBefore = trophies.nationalPlayers;
  const std::uint32_t worldAfter = trophies.worldRank;
  const std::uint32_t nationalAfter = trophies.nationalRank;
  // The ranks passed are the copies from the finish; the statistics screen reads the current ones
  // itself. The delivery has to follow, because for a kept time it replaces the times set here.
  results_->PopulateRaceStatsWithData(lap_, trackNationalRank, trackWorldRank, falseTime);
  results_->ShowDelivery(delivery, lap_, falseTime);

  if (isValidTime) {
    Vornalis::Achievements::FinishedRaceData finished;
    const float kmh = settings_->ActualStats().TopSpeedInKmh(settings_->SpeedUnit());
    // Clamped before the cast, as converting a float outside the 16-bit range is undefined. The
    // fraction is dropped: 312.7 becomes 312.
    finished.TopSpeed = static_cast<std::uint16_t>(std::clamp(kmh, 0.0f, 65535.0f));
    finished.penalties = Penalty::PenaltyTime(lap_.penalties);
    finished.reactionTime = settings_->ActualStats().StartReaction;
    co_await rewards_->ReportAchievements(finished);
  }

  co_await results_->EndCameraAndFadeOut();

  std::string flag;
  try {
    // A nationality that cannot be found leaves the flag empty and does not stop the result.
    flag = data.player->GetNationality().flag;
  } catch (const std::exception&) {
  }
  result_ = RaceEndEventArgs(TrackTime(bestTime), TrackTime(raceTime), isValidTime, isNewTime, TrackRank(worldBefore),
                             TrackRank(worldAfter), TrackRank(nationalBefore), TrackRank(nationalAfter),
                             trophies.worldPlayers, trophies.nationalPlayers, flag, trophiesBefore, trophiesAfter,
                             coinsBefore, coinsAfter);
  result_->delivery = delivery;
  // Lowered only after the result is stored, so the busy check in DoEndRace has no gap between the
  // two. The batch closes before the event, which puts the directory flush ahead of the handlers.
  running_ = false;
  recordsBatch_.reset();
  OnRaceEnd(*result_);
}

void EndRaceManager::EndMultiplayer() {
  if (data.raceStateMachine) data.raceStateMachine->Machine().SetTrigger("CancelPauseMenu");
  subscriptions_.Clear();
  falseTime = true;
  // A lap's procedure in progress is not interrupted: it finds this flag at its end and runs the
  // room's end itself. Its lap also keeps its validity, which was copied before its first wait.
  if (endMultiplayerRaceRunning)
    endMultiplayerRunning = true;
  else
    StartRoutine(EndMultiplayerProcedure());
}

engine::Routine EndRaceManager::EndMultiplayerRaceProcedure() {
  endMultiplayerRaceRunning = true;
  const TrackTime roomTime = data.multiplayer->PlayerTime();
  const TrackTime raceTime(lap_.raceTime);
  const std::vector<std::int64_t> splits = lap_.SplitMilliseconds();
  const bool isNewTime = raceTime.CompareTo(roomTime) < 0;
  const bool isValidTime = !falseTime;
  results_->DrawRaceTimeDifference(lap_, RaceTime(), data.multiplayer);
  co_await results_->FadeInAndShowEnd("EndMultiplayerRace");
  std::string refused;  // why the room did not take the lap, told once the lobby shows
  if (isValidTime && isNewTime) {
    std::string ghost = EncodeShadowCar();
    if (data.overlay) data.overlay->ShowLoading();
    if (data.sender) {
      engine::Flag answered;
      // Shared with the callback, so that the answer's storage does not depend on this routine's
      // frame. The callback fills it before setting the flag, and the routine reads it only after
      // the wait.
      auto answer = std::make_shared<RoomTimeAnswer>();
      data.sender->SendTime(raceTime.ToMilliseconds(), splits, std::move(ghost), [answered, answer](const RoomTimeAnswer& a) {
        *answer = a;
        answered.Set();
      });
      co_await engine::WaitFor(answered);
      if (!answer->accepted) {
        spdlog::warn("Room {} did not take the time: {} ({})", data.multiplayer->RoomId(), answer->message, answer->code);
        refused = answer->message;
      }
    }
    // Fetched after a refusal too, so the lobby does not depend on this lap having been accepted.
    if (data.downloader) {
      engine::Flag fetched;
      data.downloader->FetchTimes([fetched] { fetched.Set(); });
      co_await engine::WaitFor(fetched);
    }
    if (data.overlay) data.overlay->HideLoading();
  }
  co_await results_->EndCameraAndFadeOut();
  recordsBatch_.reset();
  OnMultiplayerEndRace.Invoke();
  // Over the lobby, which shows the times that did count: why this one did not (a window
  // that closed while it was on its way, a server down).
  if (!refused.empty() && data.popups) data.popups->OpenInfo(refused);
  // No wait lies between lowering this flag and checking the other, so a room's end cannot slip in
  // between and be run twice.
  endMultiplayerRaceRunning = false;
  if (endMultiplayerRunning) co_await EndMultiplayerProcedure();
}

engine::Routine EndRaceManager::EndMultiplayerProcedure() {
  // Taken before the room is finished, so that the difference to the values read afterwards is
  // what changed meanwhile: 200 coins here and 260 later show a gain of 60.
  const std::uint32_t coinsBefore = data.player->currency();
  const std::uint32_t fuelBefore = data.fuel ? data.fuel() : 0;
  endMultiplayerRunning = true;
  if (data.overlay) {
    data.overlay->gameObject().SetActive(true);
    data.overlay->FadeIn();
  }
  co_await engine::NextFrame();
  while (data.overlay && data.overlay->FadeInProgress()) co_await engine::NextFrame();
  if (data.raceStateMachine) data.raceStateMachine->Machine().SetTrigger("EndMultiplayer");
  if (data.overlay) data.overlay->ShowLoading();
  if (data.finisher) {
    engine::Flag finished;
    data.finisher->FinishRoom([finished] { finished.Set(); });
    co_await engine::WaitFor(finished);
  }
  if (data.overlay) data.overlay->HideLoading();
  co_await results_->EndCameraAndFadeOut();
  // Read only after the finisher has answered. Coins, fuel and flag are then filled in from the
  // player's side.
  MultiplayerEndData end = data.multiplayer ? data.multiplayer->Result() : MultiplayerEndData{};
  end.coinsBefore = coinsBefore;
  end.coinsAfter = data.player->currency();
  end.fuelBefore = fuelBefore;
  end.fuelAfter = data.fuel ? data.fuel() : 0;
  try {
    end.nationalFlag = data.player->GetNationality().flag;
  } catch (const std::exception&) {
  }
  OnMultiplayerEnd.Invoke(end);
  endMultiplayerRunning = false;
}
