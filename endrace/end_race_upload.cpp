/*
 * Sends a finished race's time and settles what became of it, through flags that callbacks set and
 * a waiting routine polls each frame. One race can be sent several times over: a failure leads to
 * a popup whose answers either start another attempt or hand the time to a keeper on the device.
 * The save file, the trophy ranking and the games-service score take separate paths that leave
 * those flags alone. Delivery reads the outcome, so it needs UploadTime to have finished first.
 */
#include "endrace/end_race_upload.h"

#include <spdlog/spdlog.h>

#include "api/api.h"
#include "api/race_records.h"
#include "engine/component.h"
#include "leaderboards/games_service_leaderboard.h"
#include "leaderboards/trophies_positions.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "saves/cloud.h"
#include "services/analytics.h"
#include "widgets/popups.h"

EndRaceUpload::EndRaceUpload(engine::Component& owner, Redirar::Api& server, GameSettings& settings,
                             EndRaceUploadData data)
    : data(data), owner_(owner), server_(&server), settings_(&settings) {
  leaderboard = Leaderboard::Create(server, settings);
  cloud = Kestrix::Saves::Cloud::Create(server);
}

// Defined here because the header only forward-declares Cloud, and destroying its unique_ptr needs
// the complete type.
EndRaceUpload::~EndRaceUpload() = default;

engine::RoutineHandle EndRaceUpload::StartRoutine(engine::Routine routine) {
  return owner_.StartRoutine(std::move(routine));
}

engine::Routine EndRaceUpload::UploadTime(TimeUploader upload) {
  // Cleared before the attempt starts, so an answer to an earlier race cannot end the wait below.
  uploadTimeDone = false;
  uploadGivenUp_ = keeperDone_ = false;
  currentTime = std::move(upload);
  TryUploadTime();
  // A given-up race is on the device before the results say it is.
  while (!uploadTimeDone && !(uploadGivenUp_ && keeperDone_)) co_await engine::NextFrame();
}

// Reads the race from currentTime rather than a parameter, so the popup can start it again with
// nothing to pass.
void EndRaceUpload::TryUploadTime() {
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

void EndRaceUpload::ReportToGamesService(const TimeUploader& upload) {
  Redirar::GamesService* service = data.gamesService;
  if (!service || !service->IsSignedIn() || upload.track.leaderboardId.empty()) return;
  if (!gamesServiceBoard_) gamesServiceBoard_ = std::make_unique<GooglePlayLeaderboard>(*service, *settings_);
  // The callbacks hold a copy of the board id and nothing of this object, so they need neither
  // upload nor a liveness guard when the answer comes.
  const std::string board = upload.track.leaderboardId;
  StartRoutine(gamesServiceBoard_->UploadTime(
      upload.track, upload.totalMilliseconds, {}, {}, {}, [board] { spdlog::info("Games service: score kept on {}", board); },
      [board](std::int32_t) { spdlog::warn("Games service: the score for {} was not kept", board); }));
}

void EndRaceUpload::GiveUpUpload() {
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
  // UploadTime waits for both flags, so setting this one before the keeper has answered does not
  // end the wait.
  uploadGivenUp_ = true;
}

bool EndRaceUpload::KeptForLater(std::int32_t trackId, std::int64_t totalMilliseconds) const {
  try {
    const auto pending = settings_->load<PendingUploads>("pendingUploads");
    if (!pending) return false;
    // An equal or faster entry counts: for a race of 61500 ms, a pending 61200 on the same track
    // gives true, a pending 62000 does not.
    for (const TimeUploader& u : pending->uploads)
      if (u.track.id == trackId && u.totalMilliseconds <= totalMilliseconds) return true;
  } catch (const std::exception& e) {
    spdlog::error("Could not read the races kept for upload: {}", e.what());
  }
  return false;
}

TimeDelivery EndRaceUpload::Delivery() const {
  if (!currentTime) return TimeDelivery::None;
  // A finished upload counts as sent only on a server leaderboard; on another kind the pending
  // uploads decide.
  if (TimeUploadedToServer()) return TimeDelivery::Sent;
  return KeptForLater(currentTime->track.id, currentTime->totalMilliseconds) ? TimeDelivery::Kept : TimeDelivery::Lost;
}

engine::Routine EndRaceUpload::UploadSaveFile() {
  Kestrix::Saves::Bytes bytes;
  try {
    std::vector<Kestrix::Saves::SaveTrack> tracks;
    for (const TrackData& t : data.tracksList->getEnabledLeaderboardTracks()) tracks.push_back({t.id, t.scene});
    const Kestrix::Saves::SaveFile save = Kestrix::Saves::FromLocalFiles(settings_->Store(), tracks);
    bytes = Kestrix::Saves::SaveFileSerializer::Default(tracks).serialize(save);
  } catch (const std::exception& e) {
    if (data.analytics) data.analytics->LogException(e.what());
    // Empty bytes carry the failure out of the catch block, where co_await is not allowed, to the
    // branch below.
    bytes.clear();
  }
  if (!bytes.empty() && cloud)
    co_await cloud->StoreSaveFile(std::move(bytes));
  else
    co_await engine::NextFrame();
}

engine::Routine EndRaceUpload::UpdateTrophiesPosition() {
  if (!server_->authenticated()) {
    co_await engine::NextFrame();
    co_return;
  }
  Redirar::PendingReply<Redirar::TrophiesPositionResponseData> reply;
  server_->TrophiesPosition(reply.Callback());
  const Redirar::Reply<Redirar::TrophiesPositionResponseData>& data = co_await reply;
  // A failed reply leaves the stored ranking as it was.
  if (!data.ok()) co_return;
  try {
    settings_->save(TrophiesPositions(data->world_position, data->national_position, data->world_players,
                                      data->national_players));
  } catch (const std::exception& e) {
    spdlog::error("Could not store the trophy ranking: {}", e.what());
  }
}
