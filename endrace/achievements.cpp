#include "endrace/achievements.h"

#include "startup/games_service.h"

namespace {

class GamesServiceReporter : public AchievementReporter {
 public:
  explicit GamesServiceReporter(Redirar::GamesService& service) : service_(service) {}
  void Unlock(const std::string& id) override { service_.UnlockAchievement(id); }
  // The desktop's service keeps unlocks only; a counted achievement is unlocked by its
  // first step, which is what a one-step goal does on every service.
  void Increment(const std::string& id, std::int32_t steps) override {
    if (steps > 0) service_.UnlockAchievement(id);
  }

 private:
  Redirar::GamesService& service_;
};

}  // namespace

std::unique_ptr<AchievementReporter> AchievementReporter::Create(Redirar::GamesService* service) {
  if (service && service->IsSignedIn()) return std::make_unique<GamesServiceReporter>(*service);
  return std::make_unique<NullAchievementReporter>();
}

std::vector<Achievement<FinishedRaceData>> RaceAchievements(const RaceAchievementIds& ids) {
  using A = Achievement<FinishedRaceData>;
  auto id = [&](std::size_t i) { return i < ids.ids.size() ? ids.ids[i] : std::string(); };
  auto fast = [](std::uint16_t speed) {
    return [speed](const FinishedRaceData& d) { return d.TopSpeed >= speed && d.penalties.isEmpty(); };
  };
  auto clean = [](const FinishedRaceData& d) { return d.penalties.isEmpty(); };
  return {A{id(0), A::Kind::Unlock, 1, fast(200)},
          A{id(1), A::Kind::Unlock, 1, fast(225)},
          A{id(2), A::Kind::Unlock, 1, fast(250)},
          A{id(3), A::Kind::Unlock, 1, fast(275)},
          A{id(4), A::Kind::Unlock, 1, [](const FinishedRaceData& d) { return d.reactionTime < 0.05f; }},
          A{id(5), A::Kind::Unlock, 1, clean},
          A{id(6), A::Kind::Increment, 1, clean}};
}

Achievement<EarnedTrophiesData> TrophyAchievement(std::string id) {
  return {std::move(id), Achievement<EarnedTrophiesData>::Kind::Unlock, 1,
          [](const EarnedTrophiesData& d) { return d.trophies > 0; }};
}
