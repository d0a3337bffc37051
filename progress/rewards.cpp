/*
 * Pays for trophies along two paths: one sum awarded to the player when a race ends, and a list of
 * the beaten trophies with their coins. Both look rewards up by trophy kind in a table, which
 * RewardsListBehaviour can build from the rows of one difficulty. The first path goes through the
 * resolver and factory here; the second leaves the choice of trophies to the shared rules.
 */
#include "progress/rewards.h"

#include "progress/track_catalogue.h"

std::vector<RewardDefinition> LoadRewardDefinitions(const std::filesystem::path& file) {
  return Redirar::Rules::ReadRewardRows(file);
}

std::vector<RewardDefinition> ShippedRewards() { return LoadRewardDefinitions(CatalogueDirectory() / "rewards.json"); }

namespace Race {

Reward Reward::CreateSingleTrophy(std::uint32_t currency, std::uint32_t count, TrophyType trophy) {
  Reward r;
  switch (trophy) {
    case TrophyType::Bronze: r.bronze = count; break;
    case TrophyType::Silver: r.silver = count; break;
    case TrophyType::Gold: r.gold = count; break;
    case TrophyType::Platinum: r.platinum = count; break;
    // Returns before the coins are set, so a kind that is no trophy pays neither coins nor
    // trophies.
    default: return r;
  }
  r.currency = currency;
  return r;
}

Reward Reward::AddReward(const Reward& a) const {
  Reward r = *this;
  r.currency += a.currency;
  r.bronze += a.bronze;
  r.silver += a.silver;
  r.gold += a.gold;
  r.platinum += a.platinum;
  return r;
}

Trophies Reward::AsTrophies() const {
  return Trophies({bronze, bronze}, {silver, silver}, {gold, gold}, {platinum, platinum});
}

Reward InMemoryRewardValues::findReward(TrophyType trophy) const {
  auto it = rewards_.find(trophy);
  if (it == rewards_.end()) throw UnmappedTrophyTypeException(trophy);
  return it->second;
}

Reward TrophiesRewardFactory::rewardForTrophies(const BeatenTrophies& trophies) const {
  Reward sum = Reward::CreateEmpty();
  // One kind without a reward throws and abandons the whole sum, so no part of it reaches the
  // player.
  for (const Trophy& t : trophies.asList()) sum = sum.AddReward(values_->findReward(t.type()));
  return sum;
}

std::optional<Reward> TrophyRewardResolver::resolveReward(TrackTime raceTime) const {
  const BeatenTrophiesList beaten = matcher_->matchByTime(raceTime);
  // No newly beaten trophy gives nullopt, not a zero reward, and onRaceEnd then leaves the player
  // untouched.
  if (beaten.isEmpty()) return std::nullopt;
  return factory_->rewardForTrophies(beaten);
}

std::optional<Reward> RewardsSystem::onRaceEnd(std::optional<TrackTime> raceTime) {
  if (!raceTime) throw std::invalid_argument("raceTime");
  std::optional<Reward> reward = resolver_->resolveReward(*raceTime);
  if (reward) player_.award(reward->currency, reward->AsTrophies());
  return reward;
}

}  // namespace Race

std::vector<RewardDefinition> RewardsListBehaviour::getRewardsForDifficulty(std::uint32_t difficulty) const {
  std::vector<RewardDefinition> rows;
  for (const RewardDefinition& r : rewards)
    if (r.difficultyId == difficulty) rows.push_back(r);
  return rows;
}

std::map<TrophyType, Race::Reward> RewardsListBehaviour::getRewardsByTrophyTypesForDifficulty(
    std::uint32_t difficulty) const {
  std::map<TrophyType, Race::Reward> map;
  // A repeated kind has already thrown inside RewardsOfDifficulty, so emplace has no second row to
  // drop silently.
  for (const auto& [type, reward] : Redirar::Rules::RewardsOfDifficulty(rewards, difficulty))
    map.emplace(type, Race::Reward::CreateSingleTrophy(reward.currency, reward.trophies, type));
  return map;
}

std::vector<TrophyData> ResolveTrophyRewards(const std::map<TrophyType, Race::Reward>& rewards, TrackTime bestTime,
                                             const TrackTrophyTimes& times, TrackTime raceTime) {
  const Race::InMemoryRewardValues values(rewards);
  const Redirar::Rules::RaceReward paid =
      Redirar::Rules::RewardForRace(times, bestTime.seconds(), raceTime.seconds(), [&](TrophyType type) {
        // A kind missing from the table throws here, out through RewardForRace to the caller.
        const Race::Reward r = values.findReward(type);
        return Redirar::Rules::TrophyReward{r.currency, r.TrophyCount()};
      });
  std::vector<TrophyData> result;
  // The two lists run in parallel: entry i of coins belongs to entry i of trophies.
  for (std::size_t i = 0; i < paid.trophies.size(); ++i) result.push_back({paid.trophies[i], paid.coins[i]});
  return result;
}
