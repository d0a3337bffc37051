// The rank index against the plain definition: sort a track's times by (time,
// seq) and count. Random replays with many ties and countries, rows applied
// twice and out of order, must give the same ranks and pages.
#include "store/rank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace Redirar::Server::Store {
namespace {

bool Ahead(const RankEntry& a, const RankEntry& b) {
  return a.time_ms < b.time_ms || (a.time_ms == b.time_ms && a.seq < b.seq);
}

std::vector<RankEntry> Sorted(const std::map<std::int64_t, RankEntry>& latest, std::optional<std::int64_t> country) {
  std::vector<RankEntry> v;
  for (const auto& [user, e] : latest)
    if (!country || e.country == *country) v.push_back(e);
  std::sort(v.begin(), v.end(), Ahead);
  return v;
}

void ExpectSame(const TrackBoard& board, const std::map<std::int64_t, RankEntry>& latest) {
  for (std::optional<std::int64_t> country : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0},
                                              std::optional<std::int64_t>{3}}) {
    auto want = Sorted(latest, country);
    ASSERT_EQ(board.Size(country), static_cast<std::int64_t>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(board.CountBefore(want[i].time_ms, want[i].seq, country), static_cast<std::int64_t>(i));
    for (std::int64_t offset : {0L, 1L, 7L, static_cast<std::int64_t>(want.size()) - 3, static_cast<std::int64_t>(want.size())}) {
      if (offset < 0) continue;
      auto page = board.Page(country, offset, 5);
      std::size_t expect = std::min<std::size_t>(5, want.size() - std::min<std::size_t>(want.size(), offset));
      ASSERT_EQ(page.size(), expect) << "offset " << offset;
      for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].seq, want[offset + i].seq);
    }
  }
}

TEST(RankIndex, RandomReplaysRankAndPageAsSortingDoes) {
  std::mt19937 random(42);
  TrackBoard board;
  std::map<std::int64_t, RankEntry> latest;
  std::vector<RankEntry> applied;
  std::int64_t seq = 0;
  for (int step = 0; step < 3000; ++step) {
    RankEntry e{40000 + static_cast<std::int64_t>(random() % 40), ++seq, static_cast<std::int64_t>(random() % 400),
                static_cast<std::int64_t>(random() % 5)};
    board.Apply(e);
    latest[e.user] = e;
    applied.push_back(e);
    // A catch-up that reads an older row again, as concurrent readers do.
    if (step % 7 == 0) board.Apply(applied[random() % applied.size()]);
    if (step % 500 == 499) ExpectSame(board, latest);
  }
  // A row out of order: an older seq for a player never displaces the newer time.
  RankEntry older = latest.begin()->second;
  older.seq = 0;
  older.time_ms = 1;
  board.Apply(older);
  ExpectSame(board, latest);
  EXPECT_EQ(board.Of(latest.begin()->first)->seq, latest.begin()->second.seq);
  EXPECT_FALSE(board.Of(100000));
}

// A players' board: the order key (seq) is the player's id and stays, the
// generation tells which entry is newer. Entries of an older generation, read
// again or out of order, never displace a newer one; one equal to the held
// entry only moves the generation on.
TEST(RankIndex, BoardsWithGenerationsKeepEveryPlayersNewestEntry) {
  std::mt19937 random(7);
  TrackBoard board;
  std::map<std::int64_t, RankEntry> latest;
  std::vector<std::pair<RankEntry, std::int64_t>> applied;
  std::int64_t generation = -1000;  // loaded players' generations are below every logged one
  for (int step = 0; step < 3000; ++step) {
    std::int64_t user = 1 + static_cast<std::int64_t>(random() % 300);
    RankEntry e{-static_cast<std::int64_t>(random() % 20), user, user, static_cast<std::int64_t>(random() % 5)};
    if (step % 5 == 0 && latest.count(user)) e = latest[user];  // a change to the player's other board
    board.Apply(e, ++generation);
    latest[user] = e;
    applied.emplace_back(e, generation);
    if (step % 7 == 0) {
      auto [old, g] = applied[random() % applied.size()];
      board.Apply(old, g);
    }
    if (step % 500 == 499) ExpectSame(board, latest);
  }
  ExpectSame(board, latest);
}

TEST(RankIndex, AnEmptyTrackAndAPagePastTheEnd) {
  RankIndex index;
  EXPECT_EQ(index.CountBefore(1, 50000, 1, std::nullopt), 0);
  EXPECT_TRUE(index.Page(1, std::nullopt, 0, 20).empty());
  index.Apply({{1, {50000, 1, 10, 2}}, {1, {40000, 2, 11, 2}}, {2, {1000, 3, 10, 2}}});
  EXPECT_EQ(index.CountBefore(1, 50000, 1, 2), 1);
  EXPECT_EQ(index.CountBefore(1, 50000, 1, 9), 0);
  EXPECT_TRUE(index.Page(1, std::nullopt, 2, 20).empty());
  EXPECT_EQ(index.Page(1, 2, 1, 20).at(0).user, 10);
  EXPECT_EQ(index.Times(), 3);
  EXPECT_GT(index.MemoryBytes(), 0u);
}

}  // namespace
}  // namespace Redirar::Server::Store
