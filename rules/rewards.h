#pragma once
// What winning trophies pays. Each difficulty has one authored row per trophy kind
// (content/catalogue/rewards.json): the coins and how many trophies it counts. A race
// pays the rows of the trophies it newly beats; the game shows that and the server
// credits it, from the same rows and the same sum.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "rules/catalogue_file.h"
#include "rules/trophy_rules.h"

namespace Redirar::Rules {

struct RewardRow {
  std::uint32_t difficultyId = 0;
  TrophyType type = TrophyType::Empty;
  std::uint32_t currency = 0;  // coins
  std::uint32_t trophies = 1;  // how many trophies of the kind it counts
};

// What one trophy of a kind pays on a difficulty.
struct TrophyReward {
  std::uint32_t currency = 0;
  std::uint32_t trophies = 0;
};

// A trophy kind without a reward row for the difficulty: an authoring fault met while
// paying, so the race is not paid by half.
class UnmappedTrophyType : public CatalogueError {
 public:
  explicit UnmappedTrophyType(TrophyType type)
      : CatalogueError("Reward for trophy type " + TrophyName(type) + " was not found"), type(type) {}
  TrophyType type;
};

// Two rows for one kind on one difficulty.
class DuplicateReward : public std::invalid_argument {
 public:
  DuplicateReward(TrophyType type, std::uint32_t difficulty)
      : std::invalid_argument("Two rewards for trophy type " + TrophyName(type) + " on difficulty " +
                              std::to_string(difficulty)) {}
};

// The rows of one difficulty by kind; throws DuplicateReward.
std::map<TrophyType, TrophyReward> RewardsOfDifficulty(const std::vector<RewardRow>& rows, std::uint32_t difficulty);

// What a race pays: each newly beaten trophy, bronze first, with its coins; the sum;
// and the trophies it adds per kind (indexed Bronze ... Platinum).
struct RaceReward {
  std::vector<TrophyType> trophies;
  std::vector<std::uint32_t> coins;
  std::uint64_t totalCoins = 0;
  std::array<std::uint32_t, 4> counts{};
};

// `rewardOf` gives a kind's reward on the track's difficulty, or throws (as
// UnmappedTrophyType) when the catalogue has none.
using RewardLookup = std::function<TrophyReward(TrophyType)>;
RaceReward RewardForRace(const TrophyTimes& times, float bestSeconds, float raceSeconds, const RewardLookup& rewardOf);

// Kinds are written by name ("Gold") or by number (2). Throws CatalogueError naming the
// file; a second row for one kind on one difficulty is refused as well.
std::vector<RewardRow> ReadRewardRows(const std::filesystem::path& file);

}  // namespace Redirar::Rules
