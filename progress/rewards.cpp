/*
 * Loads the authored reward rows, turns those of one difficulty into a table by trophy kind, and
 * pays out from that table when a race ends. A race time passes through the resolver, which
 * returns either nothing or one summed reward, and only onRaceEnd changes the player.
 * ResolveTrophyRewards does the same matching but lists the coins per trophy and awards nothing.
 */
#include "progress/rewards.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "progress/track_catalogue.h"

using nlohmann::json;

namespace {

// The server reads the kind as its name or its number; so does the game.
TrophyType TrophyTypeOf(const json& v) {
  // The range is checked before the cast, which would otherwise let through a number that names no
  // kind. The bound 4 recurs in the name search below, so a new kind needs both raised.
  if (v.is_number_integer()) {
    const int n = v.get<int>();
    if (n < 0 || n > 4) throw std::invalid_argument("trophy type " + std::to_string(n) + " out of range");
    return static_cast<TrophyType>(n);
  }
  const std::string name = v.get<std::string>();
  for (int i = 0; i <= 4; ++i)
    if (TrophyName(static_cast<TrophyType>(i)) == name) return static_cast<TrophyType>(i);
  throw std::invalid_argument("unknown trophy type \"" + name + "\"");
}

}  // namespace

std::vector<RewardDefinition> LoadRewardDefinitions(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw CatalogueFileError("Cannot read catalogue " + file.string());
  std::vector<RewardDefinition> rows;
  // One bad row rejects the whole file: every standard exception in here, including those from
  // TrophyTypeOf, comes out as a CatalogueFileError with the path.
  try {
    const json doc = json::parse(in);
    // A row without a trophies field counts as one trophy; the other three fields are required.
    for (const json& row : doc.at("rewards"))
      rows.push_back({row.at("difficultyId").get<std::uint32_t>(), TrophyTypeOf(row.at("type")),
                      row.at("currency").get<std::uint32_t>(), row.value("trophies", 1u)});
  } catch (const std::exception& e) {
    throw CatalogueFileError("Invalid catalogue " + file.string() + ": " + e.what());
  }
  return rows;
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
    // Returns before the coins are set, so an unknown kind pays neither trophies nor coins.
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
  // A kind without a row is an error and not a reward of zero, so a gap in the authored rows is
  // noticed.
  if (it == rewards_.end()) throw UnmappedTrophyTypeException(trophy);
  return it->second;
}

Reward TrophiesRewardFactory::rewardForTrophies(const BeatenTrophies& trophies) const {
  Reward sum = Reward::CreateEmpty();
  // With rows of 100, 200 and 400 coins for bronze, silver and gold, beating all three gives 700
  // coins and one trophy of each.
  for (const Trophy& t : trophies.asList()) sum = sum.AddReward(values_->findReward(t.type()));
  return sum;
}

std::optional<Reward> TrophyRewardResolver::resolveReward(TrackTime raceTime) const {
  const BeatenTrophiesList beaten = matcher_->matchByTime(raceTime);
  // No value, as opposed to an empty reward, tells onRaceEnd to leave the player untouched.
  if (beaten.isEmpty()) return std::nullopt;
  return factory_->rewardForTrophies(beaten);
}

std::optional<Reward> RewardsSystem::onRaceEnd(std::optional<TrackTime> raceTime) {
  // Checked before the resolver is used, so a missing time throws whatever the resolver is.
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
  // emplace keeps an existing entry and reports false, so a second row of the same kind throws
  // instead of being silently dropped.
  for (const RewardDefinition& r : getRewardsForDifficulty(difficulty))
    if (!map.emplace(r.type, Race::Reward::CreateSingleTrophy(r.currency, r.trophies, r.type)).second)
      throw std::invalid_argument("Two rewards for trophy type " + TrophyName(r.type) + " on difficulty " +
                                  std::to_string(difficulty));
  return map;
}

std::vector<TrophyData> ResolveTrophyRewards(const std::map<TrophyType, Race::Reward>& rewards, TrackTime bestTime,
                                             const TrackTrophyTimes& times, TrackTime raceTime) {
  const Race::InMemoryRewardValues values(rewards);
  std::vector<TrophyData> result;
  // Uses the same matcher as the payout, so with equal inputs the listed coins add up to the
  // awarded sum.
  for (const Trophy& t : Race::BeatenTrophiesMatcher(bestTime, times).matchByTime(raceTime).asList())
    result.push_back({t.type(), values.findReward(t.type()).currency});
  return result;
}
