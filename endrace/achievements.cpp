#include "endrace/achievements.h"

#include "services/games_service.h"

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

Achievement<EarnedTrophiesData> TrophyAchievement(std::string id) {
  return {std::move(id), Achievement<EarnedTrophiesData>::Kind::Unlock, 1,
          [](const EarnedTrophiesData& d) { return d.trophies > 0; }};
}
