/*
 * Checks how race times turn into trophies and how trophies are tallied. Most time cases share one
 * set of trophy times, 60, 50, 45 and 40 seconds, and sit on or just beside those limits, where a
 * wrong comparison would show. The matcher tests compare an old best with a new race and expect
 * only the trophies gained in between. The tally test follows the counts from a server message
 * through a race reward.
 */
#include <gtest/gtest.h>

#include "progress/beaten_trophies.h"
#include "progress/trophies.h"
#include "progress/trophy.h"

namespace {

const TrackTrophyTimes kTimes(60, 50, 45, 40);

TEST(TrackTrophyTimes, CurrentTrophyOfARaceTime) {
  const std::vector<std::pair<float, TrophyType>> cases = {
      {45.0f, TrophyType::Gold},   {60.0f, TrophyType::Bronze},    {60.001f, TrophyType::Empty},
      {0.0f, TrophyType::Empty},   {-3.0f, TrophyType::Empty},     {39.0f, TrophyType::Platinum},
      {40.0f, TrophyType::Platinum}, {49.99f, TrophyType::Silver}, {50.0f, TrophyType::Silver},
  };
  for (const auto& [seconds, type] : cases) {
    const Trophy trophy = kTimes.currentTrophy(TrackTime(seconds));
    EXPECT_EQ(trophy.type(), type) << seconds;
    // Also holds for Empty: its value 4 lies outside the four trophies, so indexing gives 0, the
    // time an empty trophy carries.
    EXPECT_EQ(trophy.time().seconds(), kTimes[static_cast<int>(type)]) << seconds;
  }
}

TEST(TrackTrophyTimes, NextTrophyToWin) {
  // A time equal to a limit has already won that trophy: 45 moves on to platinum, and 40 leaves
  // nothing to win.
  const std::vector<std::pair<float, Trophy>> cases = {
      {55.0f, Trophy::WithTimeInSeconds(TrophyType::Silver, 50)},
      {45.0f, Trophy::WithTimeInSeconds(TrophyType::Platinum, 40)},
      {40.0f, Trophy::WithTimeInSeconds(TrophyType::Empty, 0)},
      {12.0f, Trophy::WithTimeInSeconds(TrophyType::Empty, 0)},
      {0.0f, Trophy::WithTimeInSeconds(TrophyType::Bronze, 60)},
      {75.0f, Trophy::WithTimeInSeconds(TrophyType::Bronze, 60)},
  };
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(kTimes.nextTrophy(TrackTime(seconds)), expected) << seconds;
}

TEST(TrackTrophyTimes, IndexingAndLookupOutsideTheFourTrophies) {
  EXPECT_EQ(kTimes[3], 40.0f);
  EXPECT_EQ(kTimes[4], 0.0f);
  EXPECT_EQ(kTimes[-1], 0.0f);
  EXPECT_EQ(kTimes.Times(), (std::array<float, 4>{60, 50, 45, 40}));
  EXPECT_TRUE(kTimes.getTrophy(TrophyType::Empty).time().IsEmpty());
  // The enum has a fixed underlying type, so 9 is a legal value; it takes the same path as Empty
  // and gets time 0.
  EXPECT_TRUE(kTimes.getTrophy(static_cast<TrophyType>(9)).time().IsEmpty());
}

TEST(Trophy, EqualityHashAndTexts) {
  const Trophy gold = Trophy::WithTimeInSeconds(TrophyType::Gold, 45);
  EXPECT_EQ(gold, Trophy(TrophyType::Gold, TrackTime(45.0f)));
  EXPECT_FALSE(gold == Trophy::WithTimeInSeconds(TrophyType::Silver, 45));
  EXPECT_FALSE(gold == Trophy::WithTimeInSeconds(TrophyType::Gold, 45.001f));
  // The 2 is Gold's number in TrophyType.
  EXPECT_EQ(gold.GetHashCode(), TrackTime(45.0f).GetHashCode() + 11 * std::hash<std::int32_t>{}(2) + 847);
  EXPECT_EQ(gold.ToString(), "[Trophy: type=Gold, time=" + TrackTime(45.0f).ToString() + "]");
  EXPECT_EQ((TrophyData{TrophyType::Platinum, 800}).ToString(), "Platinum: 800");
}

std::vector<TrophyType> Beaten(float best, float race) {
  std::vector<TrophyType> types;
  for (const Trophy& t : Race::BeatenTrophiesMatcher(TrackTime(best), kTimes).matchByTime(TrackTime(race)).asList()) {
    // Each match carries the track's time for that trophy, not the time of the race that beat it.
    EXPECT_EQ(t, kTimes.getTrophy(t.type()));
    types.push_back(t.type());
  }
  return types;
}

TEST(BeatenTrophiesMatcher, OnlyTrophiesNewlyBeatenSlowestFirst) {
  using T = TrophyType;
  struct Case {
    float best, race;
    std::vector<TrophyType> beaten;
  };
  // In the first case the best of 52 already holds bronze, and 44 gets under silver's 50 and
  // gold's 45 but not platinum's 40. A best of 0 means no earlier race, so nothing is held yet; a
  // race of 0 wins nothing.
  const std::vector<Case> cases = {
      {52, 44, {T::Silver, T::Gold}},
      {70, 55, {T::Bronze}},  // a best slower than bronze is no trophy yet
      {0, 41, {T::Bronze, T::Silver, T::Gold}},
      {0, 61, {}},
      {44, 44, {}},
      {44, 43, {}},  // both gold
      {48, 39, {T::Gold, T::Platinum}},
      {41, 47, {}},  // slower
      {0, 40, {T::Bronze, T::Silver, T::Gold, T::Platinum}},
      {0, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Beaten(c.best, c.race), c.beaten) << c.best << " -> " << c.race;
  EXPECT_TRUE(Race::BeatenTrophiesList::CreateEmpty().isEmpty());
}

TEST(Trophies, TallyCountsAndPendings) {
  // More pending than earned: seen has to stop at 0, where a plain unsigned subtraction would
  // wrap.
  const PlayerTrophy odd(3, 5);
  EXPECT_EQ(odd.seen(), 0u);
  PlayerTrophy gold(4, 1);
  EXPECT_EQ(gold.seen(), 3u);
  // Both counts grow by 2, so the seen count stays at 3 until Seen clears the pending ones.
  gold.Add(2);
  EXPECT_EQ(gold.earned, 6u);
  EXPECT_EQ(gold.pending, 3u);
  gold.Seen();
  EXPECT_EQ(gold.seen(), 6u);
  EXPECT_EQ(static_cast<std::uint32_t>(gold), 6u);

  struct Count {
    std::uint32_t earned, pending;
  };
  // Local structs are enough because CreateFromServer and Add are templates that only need these
  // member names.
  struct Message {
    Count bronze, silver, gold, platinum;
  };
  Trophies tally = Trophies::CreateFromServer(Message{{5, 0}, {3, 1}, {1, 0}, {0, 0}});
  EXPECT_EQ(tally.total(), 9u);
  EXPECT_EQ(tally.pendings(), 1u);
  struct Reward {
    std::uint32_t bronze = 1, silver = 1, gold = 1, platinum = 0;
  };
  // One more of three kinds takes the total from 9 to 12 and the pendings from 1 to 4.
  tally.Add(Reward{});
  EXPECT_EQ(tally.total(), 12u);
  EXPECT_EQ(tally.pendings(), 4u);
  EXPECT_EQ(tally.gold.pending, 1u);
  EXPECT_TRUE(tally.hasPendings());
  EXPECT_FALSE(Trophies::CreateEmpty().hasPendings());
}

}  // namespace
