/*
 * Sends finished races to the server, or keeps them on the device, and brings the results into the
 * statistic of the race under way. The server leaderboard waits for a reply, copies its figures
 * and stores them; the offline one stores the local time and merges the race into a saved list.
 * SendPendingUploads later loads that list, sends its races one at a time, each reply starting the
 * next request, and writes back what has to stay. The game settings are the shared state through
 * which all of them read and store.
 */
#include "leaderboards/leaderboard.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

#include "api/api.h"
#include "api/race_records.h"
#include "progress/game_settings.h"

namespace {

float Seconds(std::int64_t ms) { return TrackTime::createFromMilliseconds(ms).seconds(); }

// Trophies travel by name, not by their enum value; a race without trophies gives an empty list.
std::vector<Redirar::EarnedTrophy> Earned(const std::vector<TrophyData>& rewards) {
  std::vector<Redirar::EarnedTrophy> earned;
  for (const TrophyData& r : rewards) earned.push_back({TrophyName(r.type), static_cast<std::int32_t>(r.coins)});
  return earned;
}

// A failed write ends here as a log line, so the routines go on to call their `onDone`.
void StoreActual(GameSettings& settings) {
  try {
    settings.save(settings.ActualStats());
  } catch (const std::exception& e) {
    spdlog::error("Could not store the race's record: {}", e.what());
  }
}

}  // namespace

// The choice is made once: a leaderboard already created stays as it is when the session's state
// changes later.
std::unique_ptr<Leaderboard> Leaderboard::Create(Redirar::Api& api, GameSettings& settings) {
  if (api.authenticated()) return std::make_unique<ApiLeaderboard>(api, settings);
  return std::make_unique<OfflineLeaderboard>(settings);
}

engine::Routine ApiLeaderboard::UploadTime(TrackData track, std::int64_t totalMilliseconds,
                                           std::vector<std::int64_t> splitTimes, std::vector<TrophyData> rewards,
                                           std::string ghost, std::function<void()> onDone,
                                           std::function<void(std::int32_t)> onError) {
  Redirar::PendingReply<Redirar::UploadTimeResponseData> reply;
  api_.FinishedRace(track.id, totalMilliseconds, std::move(splitTimes), Earned(rewards), std::move(ghost),
                    reply.Callback());
  const Redirar::Reply<Redirar::UploadTimeResponseData>& r = co_await reply;
  // On failure the statistic is left untouched and the caller gets the reply's code.
  if (!r.ok()) {
    spdlog::warn("Time upload on {} failed ({}): {}", track.scene, r.code, r.reason);
    if (onError) onError(r.code);
    co_return;
  }
  Statistic& actual = settings_.ActualStats();
  // The round time comes from the answer and not from `totalMilliseconds`, so it can differ from
  // the time just uploaded.
  actual.RoundTime = Seconds(r->player.time);
  actual.WorldRank = r->player.world_position;
  actual.NationalRank = r->player.national_position;
  actual.WorldRecord = Seconds(r->world_record);
  actual.NationalRecord = Seconds(r->national_record);
  // Stored before `onDone`, so the callback already finds the new figures in place.
  StoreActual(settings_);
  if (onDone) onDone();
}

// Fills the world rank, round time and world record only; the national figures keep their values.
// A failed reply changes nothing.
engine::Routine ApiLeaderboard::SyncTrack(TrackData track) {
  Redirar::PendingReply<Redirar::PositionResponseData> reply;
  api_.TrackPosition(static_cast<std::uint32_t>(track.id), reply.Callback());
  const Redirar::Reply<Redirar::PositionResponseData>& r = co_await reply;
  if (!r.ok()) {
    spdlog::error("Track position of {}: {} {}", track.scene, r.code, r.reason);
    co_return;
  }
  const std::optional<Redirar::PositionResponseData>& data = r.value;
  Statistic& actual = settings_.ActualStats();
  actual.WorldRank = data->world_position;
  actual.RoundTime = Seconds(data->time);
  actual.WorldRecord = Seconds(data->world_record);
  StoreActual(settings_);
}

engine::Routine OfflineLeaderboard::UploadTime(TrackData track, std::int64_t totalMilliseconds,
                                               std::vector<std::int64_t> splitTimes, std::vector<TrophyData> rewards,
                                               std::string ghost, std::function<void()> onDone,
                                               std::function<void(std::int32_t)>) {
  co_await engine::WaitSeconds(1);
  // Remembered for SyncTrack, which has no server to ask and reads the time back from this object.
  time_ = totalMilliseconds;
  spdlog::debug("Track: {} {} ms", track.name, totalMilliseconds);
  // Without the server the device is the only place the new best lives until the next
  // authenticated start sends it: the race's record becomes the track's, and the race
  // waits in the pending uploads.
  Statistic& actual = settings_.ActualStats();
  actual.RoundTime = Seconds(totalMilliseconds);
  StoreActual(settings_);
  // Load, merge and save, so races already waiting are kept. This has its own try block: an error
  // is logged, and `onDone` is still called.
  try {
    PendingUploads pending = settings_.load<PendingUploads>("pendingUploads").value_or(PendingUploads{});
    // The arguments are moved from here on; `track` and the others must not be read afterwards.
    pending.Add({std::move(track), totalMilliseconds, std::move(splitTimes), std::move(rewards), std::move(ghost)});
    settings_.save(pending);
  } catch (const std::exception& e) {
    spdlog::error("Could not keep the race for a later upload: {}", e.what());
  }
  if (onDone) onDone();
}

// Rank 0 stands for no placement, and the last time uploaded through this object serves as both
// round time and record.
engine::Routine OfflineLeaderboard::SyncTrack(TrackData) {
  co_await engine::WaitSeconds(1);
  Statistic& actual = settings_.ActualStats();
  actual.WorldRank = 0;
  actual.RoundTime = actual.WorldRecord = Seconds(time_);
  StoreActual(settings_);
}

// Holds the list to one race per track id. With 90000 ms pending, 88500 replaces the whole entry,
// so splits and ghost still belong to the time; 91000, or an equal 90000, is dropped.
void PendingUploads::Add(TimeUploader upload) {
  for (TimeUploader& u : uploads)
    if (u.track.id == upload.track.id) {
      if (upload.totalMilliseconds < u.totalMilliseconds) u = std::move(upload);
      return;
    }
  uploads.push_back(std::move(upload));
}

namespace {

// Walks the pending list by index with one request in flight. Each callback holds a shared pointer
// to the sender, which keeps it alive until the last reply.
struct PendingSender : std::enable_shared_from_this<PendingSender> {
  Redirar::Api& api;
  GameSettings& settings;
  std::function<void()> done;
  PendingUploads pending;
  // Index of the upload being sent; the entries before it have been sent, dropped or copied to
  // `kept`.
  std::size_t next = 0;
  // The races that go back to storage at the end.
  PendingUploads kept;

  std::vector<std::int32_t> owned;

  PendingSender(Redirar::Api& api, GameSettings& settings, std::vector<std::int32_t> owned, std::function<void()> done)
      : api(api), settings(settings), done(std::move(done)), owned(std::move(owned)) {}

  void Next() {
    // The server refuses the time of a track it has not sold the player; it waits on the
    // device until the track is bought.
    while (next < pending.uploads.size() &&
           std::find(owned.begin(), owned.end(), pending.uploads[next].track.id) == owned.end()) {
      spdlog::info("The race kept on {} waits until the server has the track unlocked", pending.uploads[next].track.scene);
      kept.uploads.push_back(pending.uploads[next++]);
    }
    // Also reached when the list was empty from the start or when the tracks left are all unowned.
    if (next >= pending.uploads.size()) return Finish();
    const TimeUploader& u = pending.uploads[next];
    api.FinishedRace(u.track.id, u.totalMilliseconds, u.splits, Earned(u.rewards), u.ghost,
                     [self = shared_from_this()](const Redirar::Response& r) { self->Answered(r); });
  }
  void Answered(const Redirar::Response& r) {
    const TimeUploader& u = pending.uploads[next];
    switch (r.outcome) {
      case Redirar::ApiOutcome::Ok:
        spdlog::info("Sent the race kept from offline play on {}", u.track.scene);
        break;
      case Redirar::ApiOutcome::Refused:
        // The server's final word on this race: keeping it would send it at every start.
        spdlog::warn("The server refused the race kept from offline play on {}: {} {}", u.track.scene, r.code,
                     r.reason);
        break;
      // The server gave no verdict, so the race is kept for another try.
      case Redirar::ApiOutcome::Unreachable:
      case Redirar::ApiOutcome::Offline:
        kept.uploads.push_back(u);
        break;
    }
    // Has to move on before Next, which would otherwise send the same race again.
    ++next;
    Next();
  }
  // The stored list is rewritten only here. If the game ends earlier, the full list is still there
  // for the next start. Of three races, one sent, one refused and one unreachable, just the last
  // is saved.
  void Finish() {
    try {
      if (kept.uploads.empty())
        settings.Delete(pending.GetObjectId());
      else
        settings.save(kept);
    } catch (const std::exception& e) {
      spdlog::error("Could not update the races kept for upload: {}", e.what());
    }
    if (done) done();
  }
};

}  // namespace

// The sender must be owned by a shared pointer before Next runs, because Next calls
// `shared_from_this`. With nothing stored, `done` is called before this function returns.
void SendPendingUploads(Redirar::Api& api, GameSettings& settings, std::vector<std::int32_t> ownedAtServer,
                        std::function<void()> done) {
  auto sender = std::make_shared<PendingSender>(api, settings, std::move(ownedAtServer), std::move(done));
  sender->pending = settings.load<PendingUploads>("pendingUploads").value_or(PendingUploads{});
  sender->Next();
}

using nlohmann::json;

// Of the track only the id and scene are written; its other fields come back with their defaults.
json Kestrix::Saves::ObjectRecord<PendingUploads>::Write(const PendingUploads& p) {
  json list = json::array();
  for (const TimeUploader& u : p.uploads) {
    json rewards = json::array();
    // The pair starts with a number, so the library makes it a two-element array, [type, coins],
    // which Read takes apart by position.
    for (const TrophyData& r : u.rewards) rewards.push_back({static_cast<int>(r.type), r.coins});
    list.push_back({{"track", u.track.id},
                    {"scene", u.track.scene},
                    {"time", u.totalMilliseconds},
                    {"splits", u.splits},
                    {"rewards", rewards},
                    {"ghost", u.ghost}});
  }
  return {{"uploads", list}};
}

// `at` and `get` throw on a missing key or a wrong type, so a damaged entry fails the whole read
// instead of giving half a race.
PendingUploads Kestrix::Saves::ObjectRecord<PendingUploads>::Read(const json& f) {
  PendingUploads p;
  for (const json& u : f.at("uploads")) {
    TimeUploader t;
    t.track.id = u.at("track").get<std::int32_t>();
    t.track.scene = u.at("scene").get<std::string>();
    t.totalMilliseconds = u.at("time").get<std::int64_t>();
    t.splits = u.at("splits").get<std::vector<std::int64_t>>();
    // The stored type is clamped to 0 to 4 before the cast: a 7 in the file becomes 4.
    for (const json& r : u.at("rewards"))
      t.rewards.push_back({static_cast<TrophyType>(std::clamp(r.at(0).get<int>(), 0, 4)), r.at(1).get<std::uint32_t>()});
    t.ghost = u.at("ghost").get<std::string>();
    p.uploads.push_back(std::move(t));
  }
  return p;
}
