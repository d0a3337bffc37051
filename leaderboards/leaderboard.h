#pragma once
// The upload side of the leaderboards: a finished race's time, splits, trophies and
// ghost go to the server, and what it answers (the player's best there, world and
// national ranks, the records) lands in the statistic of the race under way, which is
// stored as the track's record. Without an authenticated server session the offline
// leaderboard stands in: it keeps the race on the device as a pending upload, which the
// next authenticated start sends (PendingUploads), so an offline best is never lost.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "progress/track_catalogue.h"
#include "progress/trophy.h"
#include "saves/object_record.h"
#include "model/saveable.h"

namespace Redirar {
class Api;
}
class GameSettings;

// One pending upload, kept so that it can be sent again.
struct TimeUploader {
  TrackData track;
  std::int64_t totalMilliseconds = 0;
  std::vector<std::int64_t> splits;
  std::vector<TrophyData> rewards;
  std::string ghost;  // Base64 ghost file, or empty
};

class Leaderboard {
 public:
  virtual ~Leaderboard() = default;
  virtual engine::Routine UploadTime(TrackData track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splitTimes,
                                     std::vector<TrophyData> rewards, std::string ghost, std::function<void()> onDone,
                                     std::function<void(std::int32_t)> onError) = 0;
  virtual engine::Routine SyncTrack(TrackData track) = 0;
  // Whether a finished upload reached the server (and so paid what it pays).
  virtual bool IsServer() const = 0;

  // The server's leaderboard when the session is authenticated, the offline one otherwise.
  static std::unique_ptr<Leaderboard> Create(Redirar::Api& api, GameSettings& settings);
};

class ApiLeaderboard : public Leaderboard {
 public:
  static constexpr std::int32_t kRunning = 0;
  ApiLeaderboard(Redirar::Api& api, GameSettings& settings) : api_(api), settings_(settings) {}
  engine::Routine UploadTime(TrackData track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splitTimes,
                             std::vector<TrophyData> rewards, std::string ghost, std::function<void()> onDone,
                             std::function<void(std::int32_t)> onError) override;
  engine::Routine SyncTrack(TrackData track) override;
  bool IsServer() const override { return true; }

 private:
  Redirar::Api& api_;
  GameSettings& settings_;
};

class OfflineLeaderboard : public Leaderboard {
 public:
  explicit OfflineLeaderboard(GameSettings& settings) : settings_(settings) {}
  engine::Routine UploadTime(TrackData track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splitTimes,
                             std::vector<TrophyData> rewards, std::string ghost, std::function<void()> onDone,
                             std::function<void(std::int32_t)> onError) override;
  engine::Routine SyncTrack(TrackData track) override;
  bool IsServer() const override { return false; }

 private:
  GameSettings& settings_;
  std::int64_t time_ = 0;
};

// Races that finished without the server: one per track, the best kept. Stored under
// "pendingUploads" in the player's profile directory.
struct PendingUploads : ISaveable {
  std::string GetObjectId() const override { return "pendingUploads"; }
  // Keeps `upload` unless a faster one of the same track is already pending.
  void Add(TimeUploader upload);
  std::vector<TimeUploader> uploads;
};

// Sends every pending upload to the server, one after the other; an upload the server
// took (201) or refused for good (a 4xx) leaves the list, the others stay for the next
// start. An upload for a track outside `ownedAtServer` is not sent and stays too.
// Calls `done` when every reply is in.
void SendPendingUploads(Redirar::Api& api, GameSettings& settings, std::vector<std::int32_t> ownedAtServer,
                        std::function<void()> done);

template <>
struct Kestrix::Saves::ObjectRecord<PendingUploads> {
  static constexpr std::string_view kClass = "PendingUploads";
  static nlohmann::json Write(const PendingUploads& p);
  static PendingUploads Read(const nlohmann::json& f);
};
