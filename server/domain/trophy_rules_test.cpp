/*
 * Checks the trophy rules at their edges: times equal to a trophy time, no previous best, slower
 * or equal races, and a reward row that is absent.
 */
#include "domain/trophy_rules.h"

#include <gtest/gtest.h>

namespace Redirar::Server::Domain {
namespace {

// Bronze, silver, gold and platinum times in seconds.
const TrophyTimes kTimes{60, 50, 45, 40};
using T = TrophyType;

TEST(TrophyRules, CurrentTrophyIncludesTheTrophyTimeItself) {
  EXPECT_EQ(CurrentTrophy(kTimes, 45.0f), T::Gold);
  EXPECT_EQ(CurrentTrophy(kTimes, 60.0f), T::Bronze);
  EXPECT_EQ(CurrentTrophy(kTimes, 60.001f), T::Empty);
  EXPECT_EQ(CurrentTrophy(kTimes, 0.0f), T::Empty);
  EXPECT_EQ(CurrentTrophy(kTimes, 39.0f), T::Platinum);
}

TEST(TrophyRules, BeatenTrophies) {
  struct Case { float best, race; std::vector<T> want; };
  // Best, race and the trophies expected; a best of 0 means no earlier time.
  const Case cases[] = {
      {52, 44, {T::Silver, T::Gold}},
      {70, 55, {T::Bronze}},
      {0, 41, {T::Bronze, T::Silver, T::Gold}},
      {0, 61, {}},
      {44, 44, {}},
      {44, 43, {}},
      {41, 44, {}},  // slower
      {0, 39, {T::Bronze, T::Silver, T::Gold, T::Platinum}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BeatenTrophies(kTimes, c.best, c.race), c.want) << c.best << " -> " << c.race;
}

TEST(TrophyRules, PayoutSumsTheRewardRowsOfTheTracksDifficulty) {
  Catalogue cat;
  cat.mutable_difficulties().push_back({1, 0, 0, 0, "Rookie"});
  cat.mutable_rewards()[{1, 0}] = {100, 1};
  cat.mutable_rewards()[{1, 1}] = {200, 1};
  cat.mutable_rewards()[{1, 2}] = {400, 1};
  Track track{7, 1, "track-x", 90, kTimes, true, "Test Track"};
  // 45000 ms is exactly the gold time, so a first race wins three trophies: 100 + 200 + 400 = 700.
  Payout p = PayoutFor(cat, track, 0, 45000);
  EXPECT_EQ(p.total_coins, 700);
  EXPECT_EQ(p.coins, (std::vector<std::uint32_t>{100, 200, 400}));
  EXPECT_EQ(p.counts[2], 1);
  // 39 s also reaches platinum, whose row was not added above.
  EXPECT_THROW(PayoutFor(cat, track, 0, 39000), CatalogueError);  // no platinum row
}

}  // namespace
}  // namespace Redirar::Server::Domain
