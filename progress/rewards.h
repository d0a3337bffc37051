#pragma once
// What winning a trophy pays. The rows are authored content (content/catalogue/
// rewards.json), read and summed by the rules the game server pays by (rules/rewards.h),
// so the coins the results screens show are the coins the server credits. The chain
// that turns a race time into a reward: the matcher finds the newly beaten trophies, the
// reward table gives each one its reward, the factory sums them and the rewards system
// hands the sum to the player.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "progress/beaten_trophies.h"
#include "progress/profile.h"
#include "progress/trophy.h"
#include "rules/rewards.h"

using RewardDefinition = Redirar::Rules::RewardRow;

// Throws CatalogueFileError naming the file and the fault.
std::vector<RewardDefinition> LoadRewardDefinitions(const std::filesystem::path& file);
// content/catalogue/rewards.json of the running build.
std::vector<RewardDefinition> ShippedRewards();

namespace Race {

struct Reward {
  std::uint32_t currency = 0;
  std::uint32_t cups = 0;  // carried, never set or summed
  std::uint32_t bronze = 0;
  std::uint32_t silver = 0;
  std::uint32_t gold = 0;
  std::uint32_t platinum = 0;

  static Reward CreateEmpty() { return {}; }
  // `count` trophies of the kind and the coins; an empty reward for Empty or any value
  // outside Bronze ... Platinum.
  static Reward CreateSingleTrophy(std::uint32_t currency, std::uint32_t count, TrophyType trophy);
  Reward AddReward(const Reward& addition) const;
  std::uint32_t TrophyCount() const { return bronze + silver + gold + platinum; }
  Trophies AsTrophies() const;
  friend bool operator==(const Reward&, const Reward&) = default;
};

// "Reward for trophy type {0} was not found".
using UnmappedTrophyTypeException = Redirar::Rules::UnmappedTrophyType;

class RewardValues {
 public:
  virtual ~RewardValues() = default;
  virtual Reward findReward(TrophyType trophy) const = 0;
};

class InMemoryRewardValues : public RewardValues {
 public:
  explicit InMemoryRewardValues(std::map<TrophyType, Reward> rewards) : rewards_(std::move(rewards)) {}
  // Throws UnmappedTrophyTypeException.
  Reward findReward(TrophyType trophy) const override;

 private:
  std::map<TrophyType, Reward> rewards_;
};

class RewardFactory {
 public:
  virtual ~RewardFactory() = default;
  virtual Reward rewardForTrophies(const BeatenTrophies& trophies) const = 0;
};

class TrophiesRewardFactory : public RewardFactory {
 public:
  explicit TrophiesRewardFactory(std::shared_ptr<const RewardValues> values) : values_(std::move(values)) {}
  Reward rewardForTrophies(const BeatenTrophies& trophies) const override;

 private:
  std::shared_ptr<const RewardValues> values_;
};

class RewardResolver {
 public:
  virtual ~RewardResolver() = default;
  virtual std::optional<Reward> resolveReward(TrackTime raceTime) const = 0;
};

class TrophyRewardResolver : public RewardResolver {
 public:
  TrophyRewardResolver(std::shared_ptr<const TrophyMatcher> matcher, std::shared_ptr<const RewardFactory> factory)
      : matcher_(std::move(matcher)), factory_(std::move(factory)) {}
  std::optional<Reward> resolveReward(TrackTime raceTime) const override;

 private:
  std::shared_ptr<const TrophyMatcher> matcher_;
  std::shared_ptr<const RewardFactory> factory_;
};

class RewardsSystem {
 public:
  RewardsSystem(Race::Player& player, std::shared_ptr<const RewardResolver> resolver)
      : player_(player), resolver_(std::move(resolver)) {}
  // Awards the reward of the trophies the time newly beats. An empty time throws
  // std::invalid_argument naming "raceTime". Returns what was awarded.
  std::optional<Reward> onRaceEnd(std::optional<TrackTime> raceTime);

 private:
  Race::Player& player_;
  std::shared_ptr<const RewardResolver> resolver_;
};

}  // namespace Race

// The reward rows of the scene.
class RewardsListBehaviour : public engine::BaseBehaviour {
 public:
  explicit RewardsListBehaviour(std::vector<RewardDefinition> rewards) : rewards(std::move(rewards)) {}
  std::vector<RewardDefinition> getRewardsForDifficulty(std::uint32_t difficulty) const;
  // Two rows of one difficulty and kind are an authoring fault: throws
  // Redirar::Rules::DuplicateReward, a std::invalid_argument.
  std::map<TrophyType, Race::Reward> getRewardsByTrophyTypesForDifficulty(std::uint32_t difficulty) const;

  std::vector<RewardDefinition> rewards;
};

// Each newly beaten trophy with its coins, bronze first; an unmapped kind throws
// UnmappedTrophyTypeException.
std::vector<TrophyData> ResolveTrophyRewards(const std::map<TrophyType, Race::Reward>& rewards, TrackTime bestTime,
                                             const TrackTrophyTimes& times, TrackTime raceTime);
