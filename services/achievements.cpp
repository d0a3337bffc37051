#include "services/achievements.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/resources.h"
#include "services/games_service.h"

namespace Vornalis::Achievements {

namespace {
// Returns a reference to the pointer itself, so SetGamesService can assign through it; it is null
// until then.
Redirar::GamesService*& Service() {
  static Redirar::GamesService* service = nullptr;
  return service;
}
}  // namespace

// An achievement without a condition is never earned, and calling an empty std::function would
// throw.
engine::Routine Achievement::process(FinishedRaceData data) {
  if (!isCompleted || !isCompleted(data)) co_return;
  co_await report();
}

engine::Routine Achievement::report() { co_await reporter->unlock(*this); }

engine::Routine IncrementalAchievement::report() { co_await reporter->increment(*this); }

// The answer counts, not what it says: a failed report is not retried.
engine::Routine GamesServiceAchievementReporter::unlock(const Achievement& achievement) {
  // Cleared before the call, so that an answer arriving during the call is not wiped out. Both
  // kinds of report use this one flag, so reports on a reporter must run one after another, and
  // the reporter must outlive the answer because the callback writes to it.
  completed = false;
  service_.ReportAchievementProgress(achievement.id, progress, [this](bool) { completed = true; });
  co_await engine::WaitUntil([this] { return completed; });
}

engine::Routine GamesServiceAchievementReporter::increment(const IncrementalAchievement& achievement) {
  completed = false;
  service_.IncrementAchievement(achievement.id, achievement.increment, [this](bool) { completed = true; });
  co_await engine::WaitUntil([this] { return completed; });
}

// The co_await makes these bodies coroutines; callers wait one frame and nothing is sent.
engine::Routine NullAchievementReporter::unlock(const Achievement&) { co_await engine::NextFrame(); }
engine::Routine NullAchievementReporter::increment(const IncrementalAchievement&) { co_await engine::NextFrame(); }

void AchievementReporterFactory::SetGamesService(Redirar::GamesService* service) { Service() = service; }

std::shared_ptr<AchievementReporter> AchievementReporterFactory::CreateReporter() {
  // The sign-in state is read once, here: a reporter made while signed out stays silent after a
  // later sign-in.
  if (Service() && Service()->IsSignedIn()) return std::make_shared<GamesServiceAchievementReporter>(*Service());
  return std::make_shared<NullAchievementReporter>();
}

namespace {

using Condition = std::function<bool(const FinishedRaceData&)>;

// Throws on an unknown condition or a missing key, and the caller then drops that entry. The
// bounds differ: `atLeast` 300 accepts 300, while `below` 0.2 refuses 0.2.
Condition ReadCondition(const nlohmann::json& entry) {
  const std::string when = entry.at("when").get<std::string>();
  Condition base;
  if (when == "topSpeed") {
    const auto speed = entry.at("atLeast").get<std::uint16_t>();
    base = [speed](const FinishedRaceData& d) { return d.TopSpeed >= speed; };
  } else if (when == "reaction") {
    const auto below = entry.at("below").get<float>();
    base = [below](const FinishedRaceData& d) { return d.reactionTime < below; };
  } else if (when == "clean") {
    base = [](const FinishedRaceData& d) { return d.penalties.isEmpty(); };
  } else {
    throw std::invalid_argument("unknown condition \"" + when + "\"");
  }
  // An optional "clean": true adds the demand for no penalties to whichever condition was read.
  if (!entry.value("clean", false)) return base;
  return [base](const FinishedRaceData& d) { return base(d) && d.penalties.isEmpty(); };
}

}  // namespace

std::vector<std::unique_ptr<Achievement>> ReadRaceAchievements(const std::string& json,
                                                               std::shared_ptr<AchievementReporter> reporter) {
  std::vector<std::unique_ptr<Achievement>> list;
  nlohmann::json entries;
  try {
    entries = nlohmann::json::parse(json);
  } catch (const std::exception& e) {
    spdlog::error("The race achievements cannot be read: {}", e.what());
    return list;
  }
  if (!entries.is_array()) {
    spdlog::error("The race achievements are not a list");
    return list;
  }
  for (const nlohmann::json& entry : entries) {
    // Caught per entry, so a bad one is logged and skipped while the rest still load.
    try {
      const std::string id = entry.at("id").get<std::string>();
      if (id.empty()) throw std::invalid_argument("an empty id");
      Condition condition = ReadCondition(entry);
      // The key's presence alone picks the incremental kind.
      if (entry.contains("increment"))
        list.push_back(std::make_unique<IncrementalAchievement>(id, entry.at("increment").get<std::int32_t>(),
                                                                std::move(condition), reporter));
      else
        list.push_back(std::make_unique<Achievement>(id, std::move(condition), reporter));
    } catch (const std::exception& e) {
      spdlog::error("A race achievement is left out ({}): {}", e.what(), entry.dump());
    }
  }
  return list;
}

std::vector<std::unique_ptr<Achievement>> RaceAchievements(std::shared_ptr<AchievementReporter> reporter) {
  const std::optional<std::string> text = engine::LoadResourceText("catalogue/race_achievements.json");
  if (!text) {
    spdlog::error("catalogue/race_achievements.json is missing; races earn no achievements");
    return {};
  }
  return ReadRaceAchievements(*text, std::move(reporter));
}

}  // namespace Vornalis::Achievements
