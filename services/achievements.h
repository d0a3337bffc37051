#pragma once
// Achievements: an identifier of the games service, a condition on a race's data and the
// reporter that tells the games service. A list is processed after a valid race, one
// achievement after another; the reporter is chosen when the list is built, so a player
// who signs in to the games service later gets reports from the next list on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"
#include "model/track_time.h"

namespace Redirar {
class GamesService;
}

namespace Vornalis::Achievements {

// What a finished race hands the conditions.
struct FinishedRaceData {
  std::uint16_t TopSpeed = 0;  // km/h
  Penalty::PenaltyTime penalties;
  float reactionTime = 0;
};

class Achievement;
class IncrementalAchievement;

class AchievementReporter {
 public:
  virtual ~AchievementReporter() = default;
  virtual engine::Routine unlock(const Achievement& achievement) = 0;
  virtual engine::Routine increment(const IncrementalAchievement& achievement) = 0;
};

class Achievement {
 public:
  using Condition = std::function<bool(const FinishedRaceData&)>;
  Achievement(std::string id, Condition isCompleted, std::shared_ptr<AchievementReporter> reporter)
      : id(std::move(id)), isCompleted(std::move(isCompleted)), reporter(std::move(reporter)) {}
  virtual ~Achievement() = default;
  // Ends in the same frame when the condition does not hold; otherwise once reported.
  engine::Routine process(FinishedRaceData data);
  virtual engine::Routine report();

  std::string id;
  Condition isCompleted;
  std::shared_ptr<AchievementReporter> reporter;
};

class IncrementalAchievement : public Achievement {
 public:
  IncrementalAchievement(std::string id, std::int32_t increment, Condition isCompleted,
                         std::shared_ptr<AchievementReporter> reporter)
      : Achievement(std::move(id), std::move(isCompleted), std::move(reporter)), increment(increment) {}
  engine::Routine report() override;
  std::int32_t increment;
};

// Reports to the games service and waits for its answer; a failed report ends the same
// way and is not retried.
class GamesServiceAchievementReporter : public AchievementReporter {
 public:
  explicit GamesServiceAchievementReporter(Redirar::GamesService& service) : service_(service) {}
  engine::Routine unlock(const Achievement& achievement) override;
  engine::Routine increment(const IncrementalAchievement& achievement) override;
  bool completed = false;
  float progress = 100;

 private:
  Redirar::GamesService& service_;
};

// No games-service user: every report is one frame of nothing.
class NullAchievementReporter : public AchievementReporter {
 public:
  engine::Routine unlock(const Achievement&) override;
  engine::Routine increment(const IncrementalAchievement&) override;
};

class AchievementReporterFactory {
 public:
  // The games service the game signs in with (none: the null reporter always).
  static void SetGamesService(Redirar::GamesService* service);
  static std::shared_ptr<AchievementReporter> CreateReporter();
};

// The achievements of a finished solo race, in the order they are processed, as
// content/catalogue/race_achievements.json configures them: each entry names the games
// service's achievement ("id") and when a race earns it ("when": "topSpeed" with
// "atLeast" km/h, "reaction" with "below" seconds, or "clean"; "clean": true adds "and no
// penalty"; "increment" makes it an incremental one of that many steps a race). An entry
// that cannot be read is logged and left out; a file that cannot be read leaves none.
std::vector<std::unique_ptr<Achievement>> RaceAchievements(std::shared_ptr<AchievementReporter> reporter);
std::vector<std::unique_ptr<Achievement>> ReadRaceAchievements(const std::string& json,
                                                               std::shared_ptr<AchievementReporter> reporter);

}  // namespace Vornalis::Achievements
