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

namespace Redirar {

struct GamesServiceUser {
  std::string id;
  std::string userName;
};

class GamesService {
 public:
  virtual ~GamesService() = default;
  // Signs the local user in; `done` gets the user, or nothing when sign-in failed.
  virtual void Authenticate(const std::function<void(std::optional<GamesServiceUser>)>& done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void UnlockAchievement(const std::string& id) = 0;
  virtual void ReportScore(const std::string& leaderboard, std::int64_t score) = 0;
};

// A file "games-service.json" in `directory` keeps the player id (made once from 128
// random bits), the unlocked achievements and each leaderboard's best score. The user
// name is the operating system's. A file that cannot be read or written fails the
// sign-in rather than inventing a new player over the old one.
class LocalGamesService : public GamesService {
 public:
  explicit LocalGamesService(std::filesystem::path directory) : directory_(std::move(directory)) {}
  void Authenticate(const std::function<void(std::optional<GamesServiceUser>)>& done) override;
  bool IsSignedIn() const override { return user_.has_value(); }
  void UnlockAchievement(const std::string& id) override;
  void ReportScore(const std::string& leaderboard, std::int64_t score) override;

  std::vector<std::string> Achievements() const;
  std::optional<std::int64_t> Score(const std::string& leaderboard) const;

 private:
  std::filesystem::path File() const { return directory_ / "games-service.json"; }
  std::optional<GamesServiceUser> user_;
  std::filesystem::path directory_;
};

// The operating system's name for the user running the game; "Player" when it has none.
std::string OperatingSystemUserName();

// Whether the games service is on: the config file's "games_service" (true or false),
// overridden by $REDIRAR_GAMES_SERVICE ("on" or "off"); on unless turned off.
bool GamesServiceEnabled(const std::filesystem::path& configFile);

}  // namespace Redirar
