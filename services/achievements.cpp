#include "services/achievements.h"

#include "services/games_service.h"

namespace Vornalis::Achievements {

namespace {
Redirar::GamesService*& Service() {
  static Redirar::GamesService* service = nullptr;
  return service;
}
}  // namespace

engine::Routine Achievement::process(FinishedRaceData data) {
  if (!isCompleted || !isCompleted(data)) co_return;
  co_await report();
}

engine::Routine Achievement::report() { co_await reporter->unlock(*this); }

engine::Routine IncrementalAchievement::report() { co_await reporter->increment(*this); }

// The answer counts, not what it says: a failed report is not retried.
engine::Routine GamesServiceAchievementReporter::unlock(const Achievement& achievement) {
  completed = false;
  service_.ReportAchievementProgress(achievement.id, progress, [this](bool) { completed = true; });
  co_await engine::WaitUntil([this] { return completed; });
}

engine::Routine GamesServiceAchievementReporter::increment(const IncrementalAchievement& achievement) {
  completed = false;
  service_.IncrementAchievement(achievement.id, achievement.increment, [this](bool) { completed = true; });
  co_await engine::WaitUntil([this] { return completed; });
}

engine::Routine NullAchievementReporter::unlock(const Achievement&) { co_await engine::NextFrame(); }
engine::Routine NullAchievementReporter::increment(const IncrementalAchievement&) { co_await engine::NextFrame(); }

void AchievementReporterFactory::SetGamesService(Redirar::GamesService* service) { Service() = service; }

std::shared_ptr<AchievementReporter> AchievementReporterFactory::CreateReporter() {
  if (Service() && Service()->IsSignedIn()) return std::make_shared<GamesServiceAchievementReporter>(*Service());
  return std::make_shared<NullAchievementReporter>();
}

std::vector<std::unique_ptr<Achievement>> RaceAchievements(std::shared_ptr<AchievementReporter> reporter) {
  auto clean = [](const FinishedRaceData& d) { return d.penalties.isEmpty(); };
  auto fast = [clean](std::uint16_t speed) {
    return [clean, speed](const FinishedRaceData& d) { return d.TopSpeed >= speed && clean(d); };
  };
  std::vector<std::unique_ptr<Achievement>> list;
  list.push_back(std::make_unique<Achievement>("speed-200", fast(200), reporter));
  list.push_back(std::make_unique<Achievement>("speed-225", fast(225), reporter));
  list.push_back(std::make_unique<Achievement>("speed-250", fast(250), reporter));
  list.push_back(std::make_unique<Achievement>("speed-275", fast(275), reporter));
  list.push_back(std::make_unique<Achievement>(
      "lightning-start", [](const FinishedRaceData& d) { return d.reactionTime < 0.05f; }, reporter));
  list.push_back(std::make_unique<Achievement>("clean-race", clean, reporter));
  list.push_back(std::make_unique<IncrementalAchievement>("clean-races", 1, clean, reporter));
  return list;
}

}  // namespace Vornalis::Achievements
