/*
 * Credits the player once a race has ended. OnStart loads the reward rows that Build hands to the
 * chain, so it has to come first; Build then runs on the first frame, or at the race's end if that
 * comes sooner. ResolveRewards works from the same rows but without the chain or the player, so
 * asking it credits nothing.
 */
#include "endrace/rewards_system_behaviour.h"

#include <spdlog/spdlog.h>

#include "endrace/end_race_manager.h"
#include "scenes/race_behaviour.h"
#include "startup/player_behaviour.h"
#include "startup/player_state.h"

void RewardsSystemBehaviour::OnStart() {
  try {
    rewards_ = rewardsList->getRewardsByTrophyTypesForDifficulty(race->getDifficultyId());
  } catch (const std::exception& e) {
    spdlog::error("Reward rows: {}", e.what());
  }
}

void RewardsSystemBehaviour::OnFrame() {
  if (!system_) Build();
}

// The stored best and the trophy times are read once, here, while ResolveRewards reads them again
// at each call.
void RewardsSystemBehaviour::Build() {
  auto matcher = std::make_shared<Race::BeatenTrophiesMatcher>(race->getBestTime(), race->getTrophyTimes());
  auto values = std::make_shared<Race::InMemoryRewardValues>(rewards_);
  auto factory = std::make_shared<Race::TrophiesRewardFactory>(values);
  auto resolver = std::make_shared<Race::TrophyRewardResolver>(matcher, factory);
  system_ = std::make_unique<Race::RewardsSystem>(player->getPlayer(), resolver);
}

void RewardsSystemBehaviour::OnEnable() {
  if (endRaceManager)
    subscriptions_.Add(endRaceManager->RaceEnd, [this](const RaceEndEventArgs& args) { OnRaceEnd(args); });
}

std::vector<TrophyData> RewardsSystemBehaviour::ResolveRewards(TrackTime raceTime) {
  return ResolveTrophyRewards(rewards_, race->getBestTime(), race->getTrophyTimes(), raceTime);
}

void RewardsSystemBehaviour::OnRaceEnd(const RaceEndEventArgs& args) {
  if (!args.isValidTime) return;
  // The server is the authority for coins: what it did not take, it did not pay.
  if (!endRaceManager->TimeUploadedToServer()) return;
  if (!system_) Build();
  try {
    credited_ = system_->onRaceEnd(args.raceTime);
  } catch (const std::exception& e) {
    spdlog::error("Rewards of the race: {}", e.what());
    // After a failure credited_ keeps its earlier value and nothing is persisted.
    return;
  }
  if (!credited_) return;
  // The next scene rebuilds the player from the process-wide state.
  if (player->playerState) player->playerState->SetTrophies(player->getPlayer().trophies);
  player->Persist();
}
