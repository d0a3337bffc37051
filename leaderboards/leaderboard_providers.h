#pragma once
// Pages of leaderboard rows with the player's own row: a track's best times from the
// server (world or one nation), the multiplayer points ranking from the server, and the
// offline boards shipped as text resources under "Leaderboards/". A provider returns
// the page at once and fills it when the replies arrive; the screen polls isLoading.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "progress/track_catalogue.h"
#include "model/track_price.h"
#include "model/track_time.h"

namespace Redirar {
class Api;
struct Response;
}

class LeaderboardRow {
 public:
  LeaderboardRow(TrackRank placement, std::string nickname, std::uint32_t nationality)
      : placement(placement), nickname(std::move(nickname)), nationality(nationality) {}
  virtual ~LeaderboardRow() = default;
  virtual std::string GetValue() const { return {}; }
  // Whether the row has won anything yet: a points board of nobody but 0s says how
  // points are won, as an empty one does.
  virtual bool Scored() const { return true; }
  // "{placement}. {nickname} {value}"
  std::string ToString() const;
  virtual int CompareTo(const LeaderboardRow& other) const { return placement.CompareTo(other.placement); }

  TrackRank placement;
  std::string nickname;
  std::uint32_t nationality;
};

class TimeLeaderboardRow : public LeaderboardRow {
 public:
  TimeLeaderboardRow(TrackRank placement, std::string nickname, std::uint32_t nationality, TrackTime time)
      : LeaderboardRow(placement, std::move(nickname), nationality), time(time) {}
  std::string GetValue() const override { return time.ToString(); }
  // By time (an empty time after every other), then by placement.
  int CompareTo(const LeaderboardRow& other) const override;
  TrackTime time;
};

class PointsLeaderboardRow : public LeaderboardRow {
 public:
  PointsLeaderboardRow(TrackRank placement, std::string nickname, std::uint32_t nationality, std::uint32_t points)
      : LeaderboardRow(placement, std::move(nickname), nationality), points(points) {}
  std::string GetValue() const override { return std::to_string(points); }
  bool Scored() const override { return points > 0; }
  std::uint32_t points;
};

class LeaderboardScores {
 public:
  void AddRow(std::shared_ptr<LeaderboardRow> row) { rows_.push_back(std::move(row)); }
  const std::vector<std::shared_ptr<LeaderboardRow>>& getRows() const { return rows_; }
  const std::shared_ptr<LeaderboardRow>& GetPlayerRow() const { return player_; }
  void SetPlayerRow(std::shared_ptr<LeaderboardRow> row) { player_ = std::move(row); }
  // Stable: rows that compare equal keep their order.
  void Sort();
  void Loaded() { isLoading = false; }

  bool isLoading = true;
  // The board could not be read (no reply, a refusal, an unreadable body): the screen
  // tells the player so instead of showing an empty board.
  bool failed = false;

 private:
  std::vector<std::shared_ptr<LeaderboardRow>> rows_;
  std::shared_ptr<LeaderboardRow> player_;
};

class LeaderboardProvider {
 public:
  virtual ~LeaderboardProvider() = default;
  // `start` is the 1-based placement of the first row; `country` restricts the page to a nation.
  virtual std::shared_ptr<LeaderboardScores> loadRange(std::uint8_t start, std::uint8_t count,
                                                       std::optional<std::int32_t> country) = 0;
  virtual std::shared_ptr<LeaderboardRow> getEmptyPlayerRow() const = 0;
};

class ApiLeaderboardProvider : public LeaderboardProvider {
 public:
  ApiLeaderboardProvider(Redirar::Api& api, std::int32_t trackId) : api_(api), trackId_(trackId) {}
  std::shared_ptr<LeaderboardScores> loadRange(std::uint8_t start, std::uint8_t count,
                                               std::optional<std::int32_t> country) override;
  std::shared_ptr<LeaderboardRow> getEmptyPlayerRow() const override;
  // The board's rows out of a reply, whatever its code: a server that answers with an
  // error code but still sends the rows has given the board. False when the body holds none.
  static bool ReadRows(const Redirar::Response& reply, LeaderboardScores& page);

 private:
  Redirar::Api& api_;
  std::int32_t trackId_;
  std::shared_ptr<LeaderboardScores> current_;
};

class PointsLeaderboardProvider : public LeaderboardProvider {
 public:
  explicit PointsLeaderboardProvider(Redirar::Api& api) : api_(api) {}
  std::shared_ptr<LeaderboardScores> loadRange(std::uint8_t start, std::uint8_t count,
                                               std::optional<std::int32_t> country) override;
  std::shared_ptr<LeaderboardRow> getEmptyPlayerRow() const override;
  // As the track board's: the rows and the player's own row from any reply that holds them.
  static bool ReadRows(const Redirar::Response& reply, LeaderboardScores& page);

 private:
  Redirar::Api& api_;
};

class TextAssetLeaderboardProvider : public LeaderboardProvider {
 public:
  explicit TextAssetLeaderboardProvider(std::string text) : text_(std::move(text)) {}
  std::shared_ptr<LeaderboardScores> loadRange(std::uint8_t start, std::uint8_t count,
                                               std::optional<std::int32_t> country) override;
  std::shared_ptr<LeaderboardRow> getEmptyPlayerRow() const override;
  // One line "placement  nickname  country  milliseconds" (fields apart by two or more
  // blanks); nothing for a line with fewer than four fields.
  static std::shared_ptr<TimeLeaderboardRow> ReadLine(const std::string& line);

 private:
  std::string text_;
};

// The scene's provider factory.
class LeaderboardsListBehaviour : public engine::BaseBehaviour {
 public:
  LeaderboardsListBehaviour(const TracksListBehaviour* tracksList, std::string track)
      : tracksList(tracksList), track(std::move(track)) {}
  std::shared_ptr<LeaderboardProvider> getTrackProvider(std::int32_t trackId);
  std::shared_ptr<LeaderboardProvider> getGlobalProvider() { return createMultiplayerProvider(); }
  std::shared_ptr<LeaderboardProvider> getLocalProvider() { return createMultiplayerProvider(); }
  std::shared_ptr<LeaderboardProvider> createServerProvider(std::int32_t trackId);
  std::shared_ptr<LeaderboardProvider> createTextProvider(const std::string& name);
  std::shared_ptr<LeaderboardProvider> createMultiplayerProvider();

  const TracksListBehaviour* tracksList;
  std::string track = "track";  // the name stem of the offline text resources

 protected:
  void OnCreate() override;

 private:
  Redirar::Api* api_ = nullptr;
};
