#pragma once
// The race scene's rewards: builds the reward chain for the race's difficulty and stored
// best, lists what a time newly beats for the upload and the results, and credits the
// player when the race ends with a valid time that the server took. The server pays
// from the same reward rows, so the player's copy then matches the server's balance.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "progress/rewards.h"

class EndRaceManager;
class PlayerBehaviour;
class RaceBehaviour;
class RaceEndEventArgs;

class RewardsSystemBehaviour : public engine::BaseBehaviour {
 public:
  RewardsSystemBehaviour(RaceBehaviour* race, RewardsListBehaviour* rewardsList, PlayerBehaviour* player,
                         EndRaceManager* endRaceManager)
      : race(race), rewardsList(rewardsList), player(player), endRaceManager(endRaceManager) {}

  // The trophies the time newly beats with their coins, bronze first.
  std::vector<TrophyData> ResolveRewards(TrackTime raceTime);
  // What the last race credited, if anything.
  const std::optional<Race::Reward>& Credited() const { return credited_; }

  RaceBehaviour* race;
  RewardsListBehaviour* rewardsList;
  PlayerBehaviour* player;
  EndRaceManager* endRaceManager;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override {
    return {{"race", race != nullptr}, {"rewardsList", rewardsList != nullptr}, {"player", player != nullptr},
            {"endRaceManager", endRaceManager != nullptr}};
  }

 private:
  void Build();
  void OnRaceEnd(const RaceEndEventArgs& args);
  std::map<TrophyType, Race::Reward> rewards_;
  std::unique_ptr<Race::RewardsSystem> system_;
  std::optional<Race::Reward> credited_;
  engine::Subscriptions subscriptions_;
};
