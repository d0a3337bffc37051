#pragma once
// What a finished solo race earns, as the end of the race reckons it: the trophies the
// new time beats with their coins (from the race's reward rows; the server pays from
// the same rows), the trophy milestones for analytics, the new player's tank at the
// second trophy, and the race's achievements (top speed, penalties, reaction time).
#include <cstdint>
#include <memory>
#include <vector>

#include "services/achievements.h"
#include "engine/routine.h"
#include "progress/rewards.h"

class GameProgress;
class RewardsSystemBehaviour;
namespace Redirar {
class FuelInitializer;
}
namespace Tracking {
class Analytics;
}

struct EndRaceRewardsData {
  RewardsSystemBehaviour* rewardsSystem = nullptr;
  GameProgress* progress = nullptr;                   // the trophy milestones; nullptr: not logged
  Tracking::Analytics* analytics = nullptr;           // told of broken reward rows; nullptr: none
  Redirar::FuelInitializer* fuelInitializer = nullptr;  // the new player's tank; nullptr: none
};

class EndRaceRewards {
 public:
  explicit EndRaceRewards(EndRaceRewardsData data);
  ~EndRaceRewards();

  // The trophies `raceTime` newly beats with their coins, bronze first; none when the
  // reward rows are broken (logged and reported: the time still counts, the server pays).
  const std::vector<TrophyData>& Resolve(TrackTime raceTime);
  const std::vector<TrophyData>& Rewards() const { return rewards_; }
  // Each milestone the trophies crossed from `before` to `after`, once per installation.
  void LogTrophyProgress(std::uint32_t before, std::uint32_t after);
  // The second trophy sets the new player's tank up at the server.
  engine::Routine NewPlayerFuel(std::uint32_t before, std::uint32_t after);
  engine::Routine ReportAchievements(Vornalis::Achievements::FinishedRaceData finished);

  EndRaceRewardsData data;

 private:
  std::vector<TrophyData> rewards_;
  std::vector<std::unique_ptr<Vornalis::Achievements::Achievement>> raceAchievements;
};
