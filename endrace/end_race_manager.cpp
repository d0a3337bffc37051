#include "endrace/end_race_manager.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>

#include "api/api.h"
#include "api/race_records.h"
#include "endrace/race_stats_behaviour.h"
#include "endrace/rewards_system_behaviour.h"
#include "engine/game_object.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/ghost_upload.h"
#include "leaderboards/games_service_leaderboard.h"
#include "leaderboards/trophies_positions.h"
#include "widgets/popups.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "race/penalties.h"
#include "scenes/race_state_machine_behaviour.h"
#include "saves/base64.h"
#include "saves/cloud.h"
#include "model/session.h"
#include "services/achievements.h"
#include "services/analytics.h"
#include "startup/player_behaviour.h"
#include "startup/startup_steps.h"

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
  // No penalty-zone handler: the finish says whether the lap is valid, and a zone the car
  // rolls into after the line does not change a result already on its way to the server.
  subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult& lap) { DoEndRace(lap); });
  if (data.multiplayer) subscriptions_.Add(data.multiplayer->OnRaceEnd(), [this] { EndMultiplayer(); });
}

void EndRaceManager::OnStart() {
  settings_ = &GameSettings::GetInstance();
  server_ = &Redirar::Api::GetInstance();
  session_ = &Kestrix::Saves::Session::GetInstance();
  endMultiplayerRaceRunning = endMultiplayerRunning = false;
  if (data.raceStats) data.raceStats->Deactivate();
  if (data.overlay) data.overlay->gameObject().SetActive(false);
  leaderboard = Leaderboard::Create(*server_, *settings_);
  cloud = Kestrix::Saves::Cloud::Create(*server_);
  raceAchievements = Vornalis::Achievements::RaceAchievements(
      Vornalis::Achievements::AchievementReporterFactory::CreateReporter());
  settings_->resetActualStatistic();
  // A room that ended while its track was loading ends this race at once.
  if (data.multiplayer && data.multiplayer->HasLoadedTrack() && data.multiplayer->HasFinished()) EndMultiplayer();
}

Statistic EndRaceManager::StoredTrackStatistic() const {
  return settings_->getTrackStatistic(settings_->GetRound().Id);
}

bool EndRaceManager::IsFirstTime() const { return settings_->Stats().RoundTime <= 0; }
// In whole milliseconds, as the server compares and stores times: the stored best is a
// millisecond value, and a race a fraction of one faster is the same time.
bool EndRaceManager::IsBetterTime() const {
  return TrackTime(lap_.raceTime).ToMilliseconds() <
         TrackTime(settings_->Stats().RoundTime).ToMilliseconds();
}

TrackTime EndRaceManager::RaceTime() const {
  if (data.multiplayer && data.multiplayer->HasLoadedTrack()) return data.multiplayer->PlayerTime();
  return TrackTime(settings_->Stats().RoundTime);
}

std::string EndRaceManager::EncodeShadowCar() {
  if (!data.collector) return {};
  if (data.analytics) return data.collector->EncodeCollection(*data.analytics);
  return Kestrix::Saves::EncodeBase64(UploadGhostFile(data.collector->Collection(), [] {
    spdlog::error("Failed to compress ghost with LZ4");
  }));
}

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

void EndRaceManager::DrawRaceTimeDifference() {
  RaceTimeBehaviour* panel = data.raceTime ? *data.raceTime : nullptr;
  if (!panel) return;
  const auto& palette = Redirar::Palette();
  const float reference = RaceTime().seconds();
  const float time = lap_.raceTime;
  const float difference = DisplayedDifference(time, reference);
  if (reference <= 0) {
    panel->SetTime(TrackTime(time));
    panel->SetBackground(palette.background);
  } else if (difference >= 0) {
    panel->SetSplitTime(difference, "+");
    panel->SetBackground(palette.error);
  } else {
    panel->SetSplitTime(difference, "-");
    const bool room = data.multiplayer && data.multiplayer->HasLoadedTrack();
    const TrackTime leader = room ? data.multiplayer->LeaderTime() : TrackTime();
    panel->SetBackground(room && !leader.IsEmpty() && time < leader.seconds() ? palette.worldRecord : palette.success);
  }
  panel->gameObject().SetActive(true);
}

void EndRaceManager::LogTrophyProgress(std::uint32_t before, std::uint32_t after) {
  if (!data.progress) return;
  const std::pair<bool, const char*> steps[] = {
      {before == 0 && after != 0, "1stTrophy"}, {before < 2 && after > 1, "2ndTrophy"},
      {before <= 2 && after > 2, "3rdTrophy"},  {before <= 3 && after > 3, "4thTrophy"},
      {before <= 7 && after > 7, "8thTrophy"},  {before <= 15 && after > 15, "16thTrophy"},
      {before < 32 && after >= 32, "32thTrophy"}};
  for (const auto& [holds, step] : steps)
    if (holds) data.progress->Log(step);
}

void EndRaceManager::DoEndRace(const LapResult& lap) {
  const bool room = data.multiplayer && data.multiplayer->HasLoadedTrack();
  const bool busy = room ? endMultiplayerRunning || endMultiplayerRaceRunning : running_ || result_.has_value();
  if (busy) return;
  lap_ = lap;
  if (!lap.isValidTime) SetFalseTime();
  if (room)
    StartRoutine(EndMultiplayerRaceProcedure());
  else
    StartRoutine(EndRaceProcedure());
}

engine::Routine EndRaceManager::FadeInAndShowEnd(const char* trigger) {
  DrawRaceTimeDifference();
  if (data.overlay) {
    data.overlay->gameObject().SetActive(true);
    data.overlay->FadeIn();
  }
  co_await engine::NextFrame();
  while (data.overlay && data.overlay->FadeInProgress()) co_await engine::NextFrame();
  if (data.raceStateMachine) data.raceStateMachine->Machine().SetTrigger(trigger);
}

engine::Routine EndRaceManager::EndCameraAndFadeOut() {
  if (data.setCamera) data.setCamera(true);
  co_await engine::WaitSeconds(data.waitAfterFade);
  if (data.raceTimes) data.raceTimes->SetActive(false);
  if (data.overlay) data.overlay->FadeOut();
  co_await engine::NextFrame();
  while (data.overlay && data.overlay->FadeInProgress()) co_await engine::NextFrame();
  if (data.overlay) data.overlay->gameObject().SetActive(false);
}

engine::Routine EndRaceManager::EndRaceProcedure() {
  running_ = true;
  // Inside the finish event; the lap is the one it carried.
  TrophiesPositions trophies = settings_->load<TrophiesPositions>("trophiesPositions").value_or(TrophiesPositions{});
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

  co_await FadeInAndShowEnd("EndRace");
  if (data.car) data.car->SetActive(true);

  if (isValidTime && data.analytics) {
    const Statistic& actual = settings_->ActualStats();
    data.analytics->LogFinishedRace(trackScene, raceTime, actual.TopSpeed(), actual.StartReaction, lap_.penalties,
                                    static_cast<std::int32_t>(settings_->Options().controlsScheme));
  }
  if (data.progress) data.progress->Log("firstRaceTime");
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
    try {
      rewards_ = data.rewardsSystem->ResolveRewards(TrackTime(raceTime));
    } catch (const std::exception& e) {
      // An authoring fault in the reward rows: the time still counts, the server pays.
      spdlog::error("{}", e.what());
      if (data.analytics) data.analytics->LogException(e.what());
      rewards_.clear();
    }
    std::string ghost;
    if (raceTime < track.requiredTimeForUpload) {
      const auto started = std::chrono::steady_clock::now();
      ghost = EncodeShadowCar();
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      if (data.analytics) data.analytics->LogEndRaceTiming(ms, trackScene, "GhostEncoding");
    }
    trophiesAfter += static_cast<std::uint32_t>(rewards_.size());
    for (const TrophyData& r : rewards_) coinsAfter += r.coins;
    LogTrophyProgress(trophiesBefore, trophiesAfter);
    session_->singleplayerWin = !rewards_.empty();

    if (data.overlay) data.overlay->ShowLoading();
    co_await UpdateTrophiesPosition();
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
    TimeUploader upload{track, totalMilliseconds, splits, rewards_, std::move(ghost)};
    ReportToGamesService(upload);
    co_await UploadTime(std::move(upload));
    delivery = TimeUploadedToServer()                       ? TimeDelivery::Sent
               : KeptForLater(track.id, totalMilliseconds) ? TimeDelivery::Kept
                                                            : TimeDelivery::Lost;
    if (uploadTimeDone) {
      co_await UploadSaveFile();
      co_await UpdateTrophiesPosition();
    }
    // The second trophy sets the new player's tank up at the server, which knows of the
    // trophies only once it took the time.
    if (TimeUploadedToServer())
      co_await NewPlayerFuel(trophiesBefore, trophiesAfter);
    else
      co_await engine::NextFrame();
    if (data.overlay) data.overlay->HideLoading();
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
  if (worldBefore == 0) worldBefore = trophies.worldPlayers;
  if (nationalBefore == 0) nationalBefore = trophies.nationalPlayers;
  const std::uint32_t worldAfter = trophies.worldRank;
  const std::uint32_t nationalAfter = trophies.nationalRank;
  PopulateRaceStatsWithData(trackNationalRank, trackWorldRank);
  if (data.raceStats) {
    data.raceStats->SetUploadNotice(DeliveryNotice(delivery));
    // The device's best is now this time, waiting to be sent.
    if (delivery == TimeDelivery::Kept) {
      const TrackTime kept = TrackTime::createFromMilliseconds(TrackTime(raceTime).ToMilliseconds());
      data.raceStats->SetTimes(kept, kept, falseTime);
    }
  }

  if (isValidTime) {
    Vornalis::Achievements::FinishedRaceData finished;
    const float kmh = settings_->ActualStats().TopSpeedInKmh(settings_->SpeedUnit());
    finished.TopSpeed = static_cast<std::uint16_t>(std::clamp(kmh, 0.0f, 65535.0f));
    finished.penalties = Penalty::PenaltyTime(lap_.penalties);
    finished.reactionTime = settings_->ActualStats().StartReaction;
    for (const auto& a : raceAchievements) co_await a->process(finished);
  }

  co_await EndCameraAndFadeOut();

  std::string flag;
  try {
    flag = data.player->GetNationality().flag;
  } catch (const std::exception&) {
  }
  result_ = RaceEndEventArgs(TrackTime(bestTime), TrackTime(raceTime), isValidTime, isNewTime, TrackRank(worldBefore),
                             TrackRank(worldAfter), TrackRank(nationalBefore), TrackRank(nationalAfter),
                             trophies.worldPlayers, trophies.nationalPlayers, flag, trophiesBefore, trophiesAfter,
                             coinsBefore, coinsAfter);
  result_->delivery = delivery;
  running_ = false;
  OnRaceEnd(*result_);
}

engine::Routine EndRaceManager::UploadTime(TimeUploader upload) {
  uploadTimeDone = false;
  uploadGivenUp_ = keeperDone_ = false;
  currentTime = std::move(upload);
  TryUploadTime();
  // A given-up race is on the device before the results say it is.
  while (!uploadTimeDone && !(uploadGivenUp_ && keeperDone_)) co_await engine::NextFrame();
}

void EndRaceManager::TryUploadTime() {
  if (!currentTime || !leaderboard) return;
  const TimeUploader& u = *currentTime;
  StartRoutine(leaderboard->UploadTime(
      u.track, u.totalMilliseconds, u.splits, u.rewards, u.ghost, liveness_.Guard([this] { uploadTimeDone = true; }),
      liveness_.Guard([this](std::int32_t code) {
        if (data.analytics) data.analytics->LogException("Failed to upload new time " + std::to_string(code));
        if (!data.popups) return GiveUpUpload();
        data.popups->OpenConfirm(kUploadRetryText, [this] { TryUploadTime(); }, [this] { GiveUpUpload(); });
      })));
}

void EndRaceManager::ReportToGamesService(const TimeUploader& upload) {
  Redirar::GamesService* service = data.gamesService;
  if (!service || !service->IsSignedIn() || upload.track.leaderboardId.empty()) return;
  if (!gamesServiceBoard_) gamesServiceBoard_ = std::make_unique<GooglePlayLeaderboard>(*service, *settings_);
  const std::string board = upload.track.leaderboardId;
  StartRoutine(gamesServiceBoard_->UploadTime(
      upload.track, upload.totalMilliseconds, {}, {}, {}, [board] { spdlog::info("Games service: score kept on {}", board); },
      [board](std::int32_t) { spdlog::warn("Games service: the score for {} was not kept", board); }));
}

void EndRaceManager::GiveUpUpload() {
  // The race stays on the device for the next authenticated start; the results go on
  // without the server's answer.
  if (currentTime) {
    if (!keeper_) keeper_ = std::make_unique<OfflineLeaderboard>(*settings_);
    const TimeUploader& u = *currentTime;
    StartRoutine(keeper_->UploadTime(u.track, u.totalMilliseconds, u.splits, u.rewards, u.ghost,
                                     liveness_.Guard([this] { keeperDone_ = true; }), nullptr));
  } else {
    keeperDone_ = true;
  }
  uploadGivenUp_ = true;
}

bool EndRaceManager::KeptForLater(std::int32_t trackId, std::int64_t totalMilliseconds) const {
  try {
    const auto pending = settings_->load<PendingUploads>("pendingUploads");
    if (!pending) return false;
    for (const TimeUploader& u : pending->uploads)
      if (u.track.id == trackId && u.totalMilliseconds <= totalMilliseconds) return true;
  } catch (const std::exception& e) {
    spdlog::error("Could not read the races kept for upload: {}", e.what());
  }
  return false;
}

const char* DeliveryNotice(TimeDelivery delivery) {
  switch (delivery) {
    case TimeDelivery::Kept: return kTimeKeptText;
    case TimeDelivery::Lost: return kTimeLostText;
    default: return "";
  }
}

engine::Routine EndRaceManager::UploadSaveFile() {
  Kestrix::Saves::Bytes bytes;
  try {
    std::vector<Kestrix::Saves::SaveTrack> tracks;
    for (const TrackData& t : data.tracksList->getEnabledLeaderboardTracks()) tracks.push_back({t.id, t.scene});
    const Kestrix::Saves::SaveFile save = Kestrix::Saves::FromLocalFiles(settings_->Store(), tracks);
    bytes = Kestrix::Saves::SaveFileSerializer::Default(tracks).serialize(save);
  } catch (const std::exception& e) {
    if (data.analytics) data.analytics->LogException(e.what());
    bytes.clear();
  }
  if (!bytes.empty() && cloud)
    co_await cloud->StoreSaveFile(std::move(bytes));
  else
    co_await engine::NextFrame();
}

engine::Routine EndRaceManager::UpdateTrophiesPosition() {
  if (!server_->authenticated()) {
    co_await engine::NextFrame();
    co_return;
  }
  Redirar::PendingReply<Redirar::TrophiesPositionResponseData> reply;
  server_->TrophiesPosition(reply.Callback());
  const Redirar::Reply<Redirar::TrophiesPositionResponseData>& data = co_await reply;
  if (!data.ok()) co_return;
  try {
    settings_->save(TrophiesPositions(data->world_position, data->national_position, data->world_players,
                                      data->national_players));
  } catch (const std::exception& e) {
    spdlog::error("Could not store the trophy ranking: {}", e.what());
  }
}

engine::Routine EndRaceManager::NewPlayerFuel(std::uint32_t before, std::uint32_t after) {
  if (before <= 1 && after >= 2 && data.fuelInitializer) {
    engine::Flag initialized;
    data.fuelInitializer->InitializeNewFuelPlayer([initialized] { initialized.Set(); });
    co_await engine::WaitFor(initialized);
  } else {
    co_await engine::NextFrame();
  }
}

void EndRaceManager::PopulateRaceStatsWithData(std::uint32_t nationalRank, std::uint32_t worldRank) {
  if (!data.raceStats) return;
  const TrackTime best = TrackTime::createFromMilliseconds(TrackTime(settings_->Stats().RoundTime).ToMilliseconds());
  // The lap, not the race's record: the upload's answer has written the server's time there.
  const TrackTime race = TrackTime::createFromMilliseconds(TrackTime(lap_.raceTime).ToMilliseconds());
  data.raceStats->SetTimes(best, race, falseTime);
  data.raceStats->SetReaction(settings_->ActualStats().StartReaction);
  data.raceStats->SetTopSpeed(settings_->ActualStats().TopSpeed(),
                              settings_->SpeedUnit() == Statistic::kMph ? "mph" : "km/h");
  data.raceStats->SetTotalPenalty(lap_.penalties);
  TrackTime goal = race;
  if ((falseTime || !(race < best)) && !best.IsEmpty()) goal = best;
  try {
    const TrackData track = data.tracksList->getTrackByScene(settings_->GetRound().Id);
    data.raceStats->SetNextGoal(track.trophyTimes.nextTrophy(goal).time());
  } catch (const std::exception& e) {
    spdlog::warn("No next goal: {}", e.what());
  }
  const Statistic stored = StoredTrackStatistic();
  data.raceStats->SetNationalRank(nationalRank, stored.NationalRank);
  data.raceStats->SetWorldRank(worldRank, stored.WorldRank);
}

void EndRaceManager::EndMultiplayer() {
  if (data.raceStateMachine) data.raceStateMachine->Machine().SetTrigger("CancelPauseMenu");
  subscriptions_.Clear();
  falseTime = true;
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
  co_await FadeInAndShowEnd("EndMultiplayerRace");
  std::string refused;  // why the room did not take the lap, told once the lobby shows
  if (isValidTime && isNewTime) {
    std::string ghost = EncodeShadowCar();
    if (data.overlay) data.overlay->ShowLoading();
    if (data.sender) {
      engine::Flag answered;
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
    if (data.downloader) {
      engine::Flag fetched;
      data.downloader->FetchTimes([fetched] { fetched.Set(); });
      co_await engine::WaitFor(fetched);
    }
    if (data.overlay) data.overlay->HideLoading();
  }
  co_await EndCameraAndFadeOut();
  OnMultiplayerEndRace.Invoke();
  // Over the lobby, which shows the times that did count: why this one did not (a window
  // that closed while it was on its way, a server down).
  if (!refused.empty() && data.popups) data.popups->OpenInfo(refused);
  endMultiplayerRaceRunning = false;
  if (endMultiplayerRunning) co_await EndMultiplayerProcedure();
}

engine::Routine EndRaceManager::EndMultiplayerProcedure() {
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
  co_await EndCameraAndFadeOut();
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
