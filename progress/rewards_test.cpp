// The reward chain, from authored rows to the player's coins and pending trophies.
#include <gtest/gtest.h>

#include "progress/rewards.h"
#include "progress/track_catalogue.h"

namespace {

// Each row is difficulty, kind, coins and trophy count. Difficulty 2 has bronze alone, which the
// unmapped-kind test relies on.
std::vector<RewardDefinition> Rows() {
  return {{1, TrophyType::Bronze, 100, 1}, {1, TrophyType::Silver, 200, 1}, {1, TrophyType::Gold, 400, 1},
          {1, TrophyType::Platinum, 800, 1}, {2, TrophyType::Bronze, 150, 1}};
}

// The limits in seconds for bronze, silver, gold and platinum; a lower time is better.
const TrackTrophyTimes kTimes(60, 55, 50, 45);

// Checks the awarded sum and the listed coins against the same figures. A best of 0 acts as no
// earlier time, so 49 pays 100 + 200 + 400 = 700. From 58 bronze is already held, so 44 pays 200 +
// 400 + 800 = 1400.
TEST(Rewards, ANewTimePaysEveryTrophyItNewlyBeatsAsPending) {
  struct Case {
    float best, race;
    std::uint32_t coins, bronze, silver, gold, platinum;
  } cases[] = {
      {0, 49, 700, 1, 1, 1, 0},   // a first race at gold: bronze, silver and gold
      {58, 44, 1400, 0, 1, 1, 1},  // from bronze to platinum
      {52, 51, 0, 0, 0, 0, 0},     // faster, but still silver
      {0, 70, 0, 0, 0, 0, 0},      // slower than bronze
  };
  RewardsListBehaviour list(Rows());
  for (const Case& c : cases) {
    Player::GooglePlayPlayer player;
    // A starting balance other than 0 shows that the award adds to it: the first case has to end
    // at 705.
    player.wallet->SetCoins(5);
    auto matcher = std::make_shared<Race::BeatenTrophiesMatcher>(TrackTime(c.best), kTimes);
    auto values = std::make_shared<Race::InMemoryRewardValues>(list.getRewardsByTrophyTypesForDifficulty(1));
    Race::RewardsSystem system(player, std::make_shared<Race::TrophyRewardResolver>(
                                           matcher, std::make_shared<Race::TrophiesRewardFactory>(values)));
    system.onRaceEnd(TrackTime(c.race));
    EXPECT_EQ(player.wallet->GetCoins(), 5 + c.coins) << c.best << " -> " << c.race;
    EXPECT_EQ(player.trophies.bronze.pending, c.bronze);
    EXPECT_EQ(player.trophies.silver.pending, c.silver);
    EXPECT_EQ(player.trophies.gold.pending, c.gold);
    EXPECT_EQ(player.trophies.platinum.earned, c.platinum);
    const auto listed = ResolveTrophyRewards(list.getRewardsByTrophyTypesForDifficulty(1), TrackTime(c.best), kTimes,
                                             TrackTime(c.race));
    std::uint32_t sum = 0;
    for (const TrophyData& t : listed) sum += t.coins;
    EXPECT_EQ(sum, c.coins);
  }
}

TEST(Rewards, AnEmptyOrUnmappedKindAndAMissingTimeAreRefused) {
  EXPECT_EQ(Race::Reward::CreateSingleTrophy(50, 1, TrophyType::Empty), Race::Reward::CreateEmpty());
  // 9 lies outside the trophy kinds and reaches the same default branch as Empty.
  EXPECT_EQ(Race::Reward::CreateSingleTrophy(50, 1, static_cast<TrophyType>(9)), Race::Reward::CreateEmpty());
  RewardsListBehaviour list(Rows());
  // Difficulty 2 pays only bronze: a silver there is an authoring fault that says so.
  EXPECT_THROW(
      {
        try {
          // With no best, 54 beats bronze (60) and silver (55) but not gold (50), so the silver
          // lookup is the one that fails.
          ResolveTrophyRewards(list.getRewardsByTrophyTypesForDifficulty(2), TrackTime(), kTimes, TrackTime(54));
        } catch (const Race::UnmappedTrophyTypeException& e) {
          EXPECT_STREQ(e.what(), "Reward for trophy type Silver was not found");
          // Rethrown so that the outer EXPECT_THROW still sees the exception after its message has
          // been checked.
          throw;
        }
      },
      Race::UnmappedTrophyTypeException);
  // Difficulty and kind alone make this a duplicate of the first gold row; its different coins
  // don't matter.
  list.rewards.push_back({1, TrophyType::Gold, 1, 1});
  EXPECT_THROW(list.getRewardsByTrophyTypesForDifficulty(1), std::invalid_argument);
  Player::GooglePlayPlayer player;
  // The null resolver is never reached, because the missing time is refused first.
  Race::RewardsSystem system(player, nullptr);
  EXPECT_THROW(system.onRaceEnd(std::nullopt), std::invalid_argument);
}

TEST(Rewards, TheShippedRowsAreTheOnesTheServerPaysFrom) {
  // Every difficulty of the catalogue pays each trophy kind exactly once.
  RewardsListBehaviour list(ShippedRewards());
  for (const Difficulty& d : ShippedDifficulties()) {
    const auto map = list.getRewardsByTrophyTypesForDifficulty(d.id);
    // A repeated row would already have thrown, and a missing kind would leave the map short. The
    // name tells which difficulty failed, and the loop goes on to the others.
    EXPECT_EQ(map.size(), 4u) << d.name;
  }
}

}  // namespace
