#pragma once
// The platform games service: sign-in with a player id and a user name, achievements
// and leaderboard scores. The desktop's own is LocalGamesService, kept in the data
// directory; a setting turns the games service off, and then the start-up goes straight
// to the device account.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Redirar {

// An achievement as the games service shows it: what it is called, how far the player
// got (incremental ones count steps up to `totalSteps`; others have 0 steps) and whether
// it is unlocked.
struct AchievementProgress {
  std::string id;
  std::string name;
  std::string description;
  std::int32_t steps = 0;
  std::int32_t totalSteps = 0;
  bool unlocked = false;
};

struct GamesServiceUser {
  std::string id;
  std::string userName;
  // What proves to the game server that this is the player of `id`; empty for a service
  // that can prove nothing, whose players sign in by their device instead.
  std::string proof;
};

// One score of a games-service leaderboard as the service ranks it.
struct GamesServiceScore {
  std::string playerId;
  std::int64_t rank = 0;   // 1-based
  std::int64_t value = 0;  // race times in milliseconds
};

// A page of a leaderboard's public all-time scores, best first. `next` is where the
// page after it starts (the 0-based index of its first score), for LoadMoreScores.
struct GamesServiceScorePage {
  bool valid = false;
  std::string leaderboard;
  std::vector<GamesServiceScore> scores;
  std::optional<GamesServiceScore> playerScore;  // the signed-in user's, wherever it ranks
  std::int64_t next = 0;
};

class GamesService {
 public:
  virtual ~GamesService() = default;
  // Signs the local user in; `done` gets the user, or nothing when sign-in failed.
  virtual void Authenticate(const std::function<void(std::optional<GamesServiceUser>)>& done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void UnlockAchievement(const std::string& id) = 0;
  // The achievement's progress in percent (100 unlocks it); `done` gets whether it was kept.
  virtual void ReportAchievementProgress(const std::string& id, double percent, std::function<void(bool)> done) = 0;
  // Adds steps to an incremental achievement, which unlocks at its total.
  virtual void IncrementAchievement(const std::string& id, std::int32_t steps, std::function<void(bool)> done) = 0;
  virtual std::vector<AchievementProgress> AchievementList() const = 0;
  // Called with the achievement's name whenever one is newly unlocked.
  std::function<void(const AchievementProgress&)> onUnlocked;
  virtual void ReportScore(const std::string& leaderboard, std::int64_t score) = 0;

  // The signed-in user, or nothing. A service that keeps no scores gives invalid pages,
  // no players and reports that fail, so a caller need not know which service it holds.
  virtual std::optional<GamesServiceUser> CurrentUser() const { return std::nullopt; }
  // The first `count` public all-time scores of the leaderboard.
  virtual void LoadTopScores(const std::string& /*leaderboard*/, int /*count*/,
                             std::function<void(GamesServiceScorePage)> done) {
    done({});
  }
  // The `count` scores after the page `after`.
  virtual void LoadMoreScores(const GamesServiceScorePage& /*after*/, int /*count*/,
                              std::function<void(GamesServiceScorePage)> done) {
    done({});
  }
  // The profiles of those of these players the service can show.
  virtual void LoadPlayers(const std::vector<std::string>& /*ids*/,
                           std::function<void(std::vector<GamesServiceUser>)> done) {
    done({});
  }
  // A score report with the service's answer: whether it kept the report.
  virtual void SubmitScore(const std::string& /*leaderboard*/, std::int64_t /*score*/, std::function<void(bool)> done) {
    done(false);
  }
};

// A file "games-service.json" in `directory` keeps the player id (made once from 128
// random bits), the unlocked achievements, the steps of incremental ones and each
// leaderboard's best score. The achievements themselves are content/achievements.json;
// a report for an id that is not there fails. Leaderboards keep only the lowest score
// reported (race times). The user
// name is the operating system's. A file that cannot be read or written fails the
// sign-in rather than inventing a new player over the old one.
class LocalGamesService : public GamesService {
 public:
  explicit LocalGamesService(std::filesystem::path directory) : directory_(std::move(directory)) {}
  void Authenticate(const std::function<void(std::optional<GamesServiceUser>)>& done) override;
  bool IsSignedIn() const override { return user_.has_value(); }
  void UnlockAchievement(const std::string& id) override;
  void ReportAchievementProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
  void IncrementAchievement(const std::string& id, std::int32_t steps, std::function<void(bool)> done) override;
  // Every configured achievement (content/achievements.json) with the player's progress.
  std::vector<AchievementProgress> AchievementList() const override;
  void ReportScore(const std::string& leaderboard, std::int64_t score) override;
  // Its boards hold the one player of this data directory: a page is that player's best,
  // ranked first, or nothing before a score was reported.
  std::optional<GamesServiceUser> CurrentUser() const override { return user_; }
  void LoadTopScores(const std::string& leaderboard, int count, std::function<void(GamesServiceScorePage)> done) override;
  void LoadMoreScores(const GamesServiceScorePage& after, int count,
                      std::function<void(GamesServiceScorePage)> done) override;
  void LoadPlayers(const std::vector<std::string>& ids, std::function<void(std::vector<GamesServiceUser>)> done) override;
  void SubmitScore(const std::string& leaderboard, std::int64_t score, std::function<void(bool)> done) override;

  std::vector<std::string> Achievements() const;
  std::optional<std::int64_t> Score(const std::string& leaderboard) const;

 private:
  std::filesystem::path File() const { return directory_ / "games-service.json"; }
  std::optional<GamesServiceUser> user_;
  std::filesystem::path directory_;
};

// The operating system's name for the user running the game; "Player" when it has none,
// "" when a system account (root) runs it.
std::string OperatingSystemUserName();

// Whether the games service is on: the config file's "games_service" (true or false),
// overridden by $REDIRAR_GAMES_SERVICE ("on" or "off"); on unless turned off.
bool GamesServiceEnabled(const std::filesystem::path& configFile);

}  // namespace Redirar
