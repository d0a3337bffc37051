#pragma once
// The achievements a finished race can earn, each a condition on what the race did and
// a report to the achievement service when it holds. The identifiers are the platform
// service's and come from configuration.
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "race/track_time.h"

namespace Redirar {
class GamesService;
}

struct FinishedRaceData {
  std::uint16_t TopSpeed = 0;  // km/h
  Penalty::PenaltyTime penalties;
  float reactionTime = 0;
};

class AchievementReporter {
 public:
  virtual ~AchievementReporter() = default;
  virtual void Unlock(const std::string& id) = 0;
  virtual void Increment(const std::string& id, std::int32_t steps) = 0;

  // The games service's reporter when its user is signed in, a null one otherwise.
  static std::unique_ptr<AchievementReporter> Create(Redirar::GamesService* service);
};

class NullAchievementReporter : public AchievementReporter {
 public:
  void Unlock(const std::string&) override {}
  void Increment(const std::string&, std::int32_t) override {}
};

template <class Data>
struct Achievement {
  enum class Kind { Unlock, Increment };
  std::string id;
  Kind kind = Kind::Unlock;
  std::int32_t step = 1;
  std::function<bool(const Data&)> condition;

  // Reports through `reporter` when the condition holds; does nothing otherwise.
  void Process(const Data& data, AchievementReporter& reporter) const {
    if (!condition || !condition(data)) return;
    if (kind == Kind::Unlock)
      reporter.Unlock(id);
    else
      reporter.Increment(id, step);
  }
};

// The configured identifiers of the race achievements, in table order: top speed 200,
// 225, 250 and 275 km/h without penalty, a reaction under 0.05 s, a clean race, and
// clean races counted.
struct RaceAchievementIds {
  std::vector<std::string> ids{"race_top_speed_200", "race_top_speed_225", "race_top_speed_250",
                               "race_top_speed_275", "race_quick_reaction", "race_clean", "race_clean_count"};
};

std::vector<Achievement<FinishedRaceData>> RaceAchievements(const RaceAchievementIds& ids = {});

struct EarnedTrophiesData {
  std::uint32_t trophies = 0;
};
// The results screens' one achievement: a race that beat at least one trophy.
Achievement<EarnedTrophiesData> TrophyAchievement(std::string id = "race_first_trophy");
