/*
 * Turns a finished race into trophies, milestone logs, fuel set-up and achievement reports,
 * working through collaborators handed in as raw pointers that it does not own. Resolve keeps its
 * result in rewards_, which Rewards() returns until the next Resolve replaces it; the remaining
 * steps take the trophy counts before and after the race, or the race's data, as arguments.
 */
#include "endrace/end_race_rewards.h"

#include <spdlog/spdlog.h>

#include "endrace/rewards_system_behaviour.h"
#include "startup/startup_steps.h"
#include "progress/game_progress.h"
#include "services/achievements.h"
#include "services/analytics.h"

EndRaceRewards::EndRaceRewards(EndRaceRewardsData data)
    : data(data),
      raceAchievements(Vornalis::Achievements::RaceAchievements(
          Vornalis::Achievements::AchievementReporterFactory::CreateReporter())) {}

EndRaceRewards::~EndRaceRewards() = default;

const std::vector<TrophyData>& EndRaceRewards::Resolve(TrackTime raceTime) {
  try {
    rewards_ = data.rewardsSystem->ResolveRewards(raceTime);
  } catch (const std::exception& e) {
    // An authoring fault in the reward rows: the time still counts, the server pays.
    spdlog::error("{}", e.what());
    if (data.analytics) data.analytics->LogException(e.what());
    // A throw leaves the assignment undone, so without this the rewards of an earlier call would
    // be returned as this race's.
    rewards_.clear();
  }
  return rewards_;
}

void EndRaceRewards::LogTrophyProgress(std::uint32_t before, std::uint32_t after) {
  if (!data.progress) return;
  // One race can cross several steps: going from 1 to 3 trophies logs 2ndTrophy and 3rdTrophy,
  // while 3 to 3 logs nothing.
  const std::pair<bool, const char*> steps[] = {
      {before == 0 && after != 0, "1stTrophy"}, {before < 2 && after > 1, "2ndTrophy"},
      {before <= 2 && after > 2, "3rdTrophy"},  {before <= 3 && after > 3, "4thTrophy"},
      {before <= 7 && after > 7, "8thTrophy"},  {before <= 15 && after > 15, "16thTrophy"},
      {before < 32 && after >= 32, "32thTrophy"}};
  for (const auto& [holds, step] : steps)
    if (holds) data.progress->Log(step);
}

engine::Routine EndRaceRewards::NewPlayerFuel(std::uint32_t before, std::uint32_t after) {
  if (before <= 1 && after >= 2 && data.fuelInitializer) {
    engine::Flag initialized;
    data.fuelInitializer->InitializeNewFuelPlayer([initialized] { initialized.Set(); });
    // The routine goes on only once the initializer has called back.
    co_await engine::WaitFor(initialized);
  } else {
    co_await engine::NextFrame();
  }
}

engine::Routine EndRaceRewards::ReportAchievements(Vornalis::Achievements::FinishedRaceData finished) {
  for (const auto& a : raceAchievements) co_await a->process(finished);
}
