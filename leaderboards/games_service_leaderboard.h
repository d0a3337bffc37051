#pragma once
// The platform games service as a leaderboard: pages of a track's board (its
// `leaderboardId`) with the signed-in user's own score, and the upload of a race time as
// a score report. The service answers through callbacks, later or at once; the pages
// and routines here keep what the answers need alive themselves, so a provider or a
// routine that is gone by then is no harm.
#include <memory>
#include <optional>
#include <string>

#include "leaderboards/leaderboard.h"
#include "leaderboards/leaderboard_providers.h"
#include "services/games_service.h"

class GooglePlayLeaderboardProvider : public LeaderboardProvider {
 public:
  GooglePlayLeaderboardProvider(std::string leaderboardId, Redirar::GamesService& service)
      : leaderboardId_(std::move(leaderboardId)), service_(service) {}
  // The first page (start 1) is the top scores; a later one follows the page loaded last,
  // and without one there is nothing to follow. The country is not used.
  std::shared_ptr<LeaderboardScores> loadRange(std::uint8_t start, std::uint8_t count,
                                               std::optional<std::int32_t> country) override;
  std::shared_ptr<LeaderboardRow> getEmptyPlayerRow() const override;

 private:
  std::string leaderboardId_;
  Redirar::GamesService& service_;
  std::shared_ptr<std::optional<Redirar::GamesServiceScorePage>> last_ =
      std::make_shared<std::optional<Redirar::GamesServiceScorePage>>();
};

class GooglePlayLeaderboard : public Leaderboard {
 public:
  static constexpr std::int32_t kFailed = 500;
  GooglePlayLeaderboard(Redirar::GamesService& service, GameSettings& settings) : service_(service), settings_(settings) {}
  engine::Routine UploadTime(TrackData track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splitTimes,
                             std::vector<TrophyData> rewards, std::string ghost, std::function<void()> onDone,
                             std::function<void(std::int32_t)> onError) override;
  // The player's rank and best and the board's top score into the race under way's record.
  engine::Routine SyncTrack(TrackData track) override;
  bool IsServer() const override { return false; }

 private:
  Redirar::GamesService& service_;
  GameSettings& settings_;
};
