/*
 * Turns reward rows into what a race pays. ReadRewardRows loads and checks the rows,
 * RewardsOfDifficulty picks those of one difficulty by kind, and RewardForRace adds up the kinds a
 * race newly beats through a lookup its caller supplies.
 */
#include "rules/rewards.h"

#include <set>

namespace Redirar::Rules {

using nlohmann::json;

namespace {

// A number is range-checked before the cast; a name must be spelled as TrophyName gives it.
TrophyType TrophyTypeOf(const json& v) {
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < 0 || n > 4) throw std::invalid_argument("trophy type " + std::to_string(n) + " out of range");
    return static_cast<TrophyType>(n);
  }
  const std::string name = v.get<std::string>();
  for (int i = 0; i <= 4; ++i)
    if (TrophyName(static_cast<TrophyType>(i)) == name) return static_cast<TrophyType>(i);
  throw std::invalid_argument("unknown trophy type \"" + name + "\"");
}

}  // namespace

std::map<TrophyType, TrophyReward> RewardsOfDifficulty(const std::vector<RewardRow>& rows, std::uint32_t difficulty) {
  std::map<TrophyType, TrophyReward> rewards;
  // emplace leaves an existing entry alone and returns false, which is how a second row shows.
  // Rows of other difficulties are skipped, duplicates included.
  for (const RewardRow& r : rows)
    if (r.difficultyId == difficulty && !rewards.emplace(r.type, TrophyReward{r.currency, r.trophies}).second)
      throw DuplicateReward(r.type, difficulty);
  return rewards;
}

RaceReward RewardForRace(const TrophyTimes& times, float best, float race, const RewardLookup& rewardOf) {
  RaceReward paid;
  for (TrophyType t : BeatenTrophies(times, best, race)) {
    // If the lookup throws, the partly filled result is lost with it, so no partial sum gets out.
    const TrophyReward r = rewardOf(t);
    paid.trophies.push_back(t);
    paid.coins.push_back(r.currency);
    paid.totalCoins += r.currency;
    paid.counts[static_cast<std::size_t>(t)] += r.trophies;
  }
  return paid;
}

std::vector<RewardRow> ReadRewardRows(const std::filesystem::path& file) {
  return ReadCatalogueFile(file, [](const json& document) {
    std::vector<RewardRow> rows;
    std::set<std::uint32_t> difficulties;
    for (const json& row : RowsOf(document, "rewards")) {
      rows.push_back({UnsignedAt(row, "difficultyId"), TrophyTypeOf(row.at("type")), UnsignedAt(row, "currency"),
                      UnsignedOr(row, "trophies", 1)});
      difficulties.insert(rows.back().difficultyId);
    }
    // Called just for its duplicate check, so a doubled row fails on loading and not when a race
    // is paid.
    for (std::uint32_t d : difficulties) RewardsOfDifficulty(rows, d);
    return rows;
  });
}

}  // namespace Redirar::Rules
