#pragma once
// The results screen's achievement: a condition on the trophies the race beat, and a
// report to the achievement service when it holds. (The seven race achievements live
// with the achievement service, services/achievements.h.)
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>


namespace Redirar {
class GamesService;
}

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

struct EarnedTrophiesData {
  std::uint32_t trophies = 0;
};
// The results screens' one achievement: a race that beat at least one trophy.
Achievement<EarnedTrophiesData> TrophyAchievement(std::string id = "race_first_trophy");
