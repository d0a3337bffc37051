// Leaderboard pages from the shipped text boards, their order, and the races kept for a
// later upload.
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "leaderboards/leaderboard.h"
#include "leaderboards/leaderboard_providers.h"
#include "saves/object_record.h"

namespace {

// Covers paging, tolerance of bad lines and the text made from rows, with no server involved.
TEST(TextLeaderboard, PagesReadTheirLinesAndTheFixedPlayerRow) {
  const std::string text =
      "1    Ann    Czech    61000\n"
      "2    Bo    Germany    62500\n"
      "x    Cy    Austria    63000\n"
      "4    Di    France\n"
      "5    Ed    Italy    64000\n";
  TextAssetLeaderboardProvider provider(text);
  auto first = provider.loadRange(1, 2, std::nullopt);
  EXPECT_FALSE(first->isLoading);
  ASSERT_EQ(first->getRows().size(), 2u);
  EXPECT_EQ(first->getRows()[0]->ToString(), "1. Ann 01:01.000");
  ASSERT_TRUE(first->GetPlayerRow());
  // 256000 ms is 4 minutes (240000) plus 16 seconds, the fixed row that each text page carries.
  EXPECT_EQ(first->GetPlayerRow()->ToString(), "512. guest 04:16.000");
  // From row 3: an unreadable placement is "---"; a line short of a field is left out.
  auto second = provider.loadRange(3, 10, 12);
  // Start 3 passes over Ann and Bo. Three lines remain; Di's has only three fields and is dropped,
  // and the end of the text stops the loop well before 10. The country 12 has no effect.
  ASSERT_EQ(second->getRows().size(), 2u);
  EXPECT_EQ(second->getRows()[0]->ToString(), "---. Cy 01:03.000");
  EXPECT_EQ(second->getRows()[1]->ToString(), "5. Ed 01:04.000");
  EXPECT_EQ(provider.getEmptyPlayerRow()->ToString(), "---. guest --:--.---");
}

TEST(TextLeaderboard, TheShippedBoardsHaveReadableRows) {
  for (const char* name : {"Leaderboards/track1.txt", "Leaderboards/track2.txt"}) {
    const auto text = engine::LoadResourceText(name);
    ASSERT_TRUE(text) << name;
    auto page = TextAssetLeaderboardProvider(*text).loadRange(1, 10, std::nullopt);
    // Each of the first ten lines must split into four fields. An unreadable number would not fail
    // here, since it is read as 0 and the row is kept.
    EXPECT_EQ(page->getRows().size(), 10u) << name;
  }
}

// The rows go in out of order: "none" has a better placement than "fast" but no time, so it must
// end last, and the equal times are settled by placement 1 before 2.
TEST(LeaderboardScores, TimesSortFirstThenPlacementsAndEmptyTimesLast) {
  LeaderboardScores page;
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(3), "none", 1, TrackTime()));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(2), "tie-b", 1, TrackTime(50)));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(1), "tie-a", 1, TrackTime(50)));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(4), "fast", 1, TrackTime(49)));
  page.Sort();
  std::string order;
  for (const auto& row : page.getRows()) order += row->nickname + " ";
  EXPECT_EQ(order, "fast tie-a tie-b none ");
}

TEST(PendingUploads, KeepsTheFastestRaceOfEachTrackAndReadsBackWhole) {
  TrackData one;
  one.id = 1;
  one.scene = "track-01";
  TrackData two;
  two.id = 2;
  two.scene = "track-02";
  PendingUploads pending;
  pending.Add({one, 50000, {10000, 20000}, {{TrophyType::Bronze, 100}}, "R0hP"});
  pending.Add({one, 51000, {}, {}, ""});  // slower: the first stays
  pending.Add({two, 70000, {}, {}, ""});
  // Faster than 50000, so it replaces the whole entry: splits, rewards and ghost must come from
  // this race and not be mixed with the first one's.
  pending.Add({one, 49000, {9000}, {{TrophyType::Silver, 200}}, "ABCD"});
  using Kestrix::Saves::ObjectRecord;
  // The checks look at the copy read back, so they cover the rule in Add and the stored record
  // together. Track 1 must also keep its place ahead of track 2.
  const PendingUploads back = Kestrix::Saves::ReadObjectRecord<PendingUploads>(Kestrix::Saves::WriteObjectRecord(pending));
  ASSERT_EQ(back.uploads.size(), 2u);
  EXPECT_EQ(back.uploads[0].track.scene, "track-01");
  EXPECT_EQ(back.uploads[0].totalMilliseconds, 49000);
  EXPECT_EQ(back.uploads[0].splits, std::vector<std::int64_t>{9000});
  ASSERT_EQ(back.uploads[0].rewards.size(), 1u);
  EXPECT_EQ(back.uploads[0].rewards[0].type, TrophyType::Silver);
  EXPECT_EQ(back.uploads[0].ghost, "ABCD");
  EXPECT_EQ(back.uploads[1].totalMilliseconds, 70000);
}

}  // namespace
