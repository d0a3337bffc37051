// One suite, run once per database: both stores must answer alike.
#include "store/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "store/migrations.h"
#include "store/test_database.h"

namespace Redirar::Server::Store {
namespace {

// A commit is on disk when it is acknowledged, whatever the database's own default:
// SQLite syncs its log at every commit, and PostgreSQL keeps synchronous_commit on
// even for a role or session that asks for it off.
TEST(StoreDurability, EveryCommitIsFlushedBeforeItIsAcknowledged) {
  auto sqlite = TestDatabase::Create(TestDatabase::Kind::SQLite);
  auto store = Store::Open(sqlite->url(), 2);
  for (int i = 0; i < 2; ++i)
    store->database().Transact(false, [](SqlTransaction& tx) {
      EXPECT_EQ(tx.Query("PRAGMA synchronous").at(0).Int(0), 2);  // FULL
    });
  auto pg = TestDatabase::Create(TestDatabase::Kind::PostgreSQL);
  if (!pg) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set";
  // The test URL ends in an options value, so this text extends it: %20 is a space and %3D an
  // equals sign, which adds a second -c switch asking for synchronous_commit off. Reading "on"
  // below shows that the store overrides the request.
  auto lax = Store::Open(pg->url() + "%20-csynchronous_commit%3Doff", 2);
  for (int i = 0; i < 2; ++i)
    lax->database().Transact(true, [](SqlTransaction& tx) {
      EXPECT_EQ(tx.Query("SHOW synchronous_commit").at(0).Text(0), "on");
    });
}

// Gives each test an empty, migrated database of the kind named by the parameter, so tests may
// reuse nicknames and track numbers freely.
class StoreTest : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    // A skip or a fatal failure in SetUp keeps the test body from running, so no test meets a null
    // store_.
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL store tests skipped";
    store_ = Store::Open(db_->url(), 4);
    ASSERT_EQ(store_->Migrate(), LatestSchemaVersion());
  }

  std::int64_t AddUser(const std::string& nickname, std::int64_t country, std::int64_t coins = 0) {
    std::int64_t id = 0;
    store_->Write([&](StoreTx& tx) {
      NewUser u;
      // The device id follows the nickname's exact spelling: "Ana" and "aNA" get different
      // devices, which leaves the nickname as the clash under test.
      u.device_id = "dev-" + nickname;
      u.nickname = nickname;
      u.country = country;
      u.coins = coins;
      u.registered = 1000;
      id = tx.InsertUser(u);
    });
    return id;
  }

  std::int64_t SetTime(std::int64_t user, std::int64_t country, std::int64_t track, std::int64_t ms) {
    std::int64_t seq = 0;
    store_->Write([&](StoreTx& tx) {
      // The ghost text carries the time, so a test can tell whose ghost came back. ReplaceBest
      // does not ask whether the time is better; a slower one replaces the old one too.
      seq = tx.ReplaceBest({0, user, track, country, ms, "[]", "ghost-" + std::to_string(ms), 0});
    });
    return seq;
  }

  // Members are destroyed in reverse order, so store_ goes first and db_ then removes the schema
  // or directory it was using. Keep this order.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, MigrationsRunOnceAndAgainChangeNothing) {
  // SetUp has already migrated, so this is the second run.
  EXPECT_EQ(store_->Migrate(), LatestSchemaVersion());
  EXPECT_TRUE(store_->Healthy());
}

TEST_P(StoreTest, AccountsAreFoundByEveryKeyAndNicknamesAreUniqueIgnoringCase) {
  auto id = AddUser("Ana", 5);
  store_->Write([&](StoreTx& tx) { tx.SetGid(id, "g-1"); });
  store_->Read([&](StoreTx& tx) {
    ASSERT_TRUE(tx.UserByGid("g-1"));
    EXPECT_EQ(tx.UserByGid("g-1")->id, id);
    EXPECT_EQ(tx.UserByDevice("dev-Ana")->nickname, "Ana");
    EXPECT_FALSE(tx.UserById(id + 100));
  });
  try {
    AddUser("aNA", 3);
    FAIL() << "a second Ana was stored";
  } catch (const StoreError& e) {
    // The kind is checked as well as the throw, because both databases must report the clash as
    // the same error.
    EXPECT_EQ(e.kind(), StoreError::Kind::Unique);
  }
}

TEST_P(StoreTest, SpendingMoreThanTheBalanceChangesNothing) {
  auto id = AddUser("Bo", 1, 100);
  store_->Write([&](StoreTx& tx) {
    // All three spends share one transaction: refusing 101 of 100 neither touches the balance nor
    // spoils the transaction, so spending exactly 100 still works, and then even 1 is too much.
    EXPECT_FALSE(tx.SpendCoins(id, 101));
    EXPECT_TRUE(tx.SpendCoins(id, 100));
    EXPECT_FALSE(tx.SpendCoins(id, 1));
  });
  store_->Read([&](StoreTx& tx) { EXPECT_EQ(tx.UserById(id)->coins, 0); });
}

TEST_P(StoreTest, ConcurrentSpendsUnderTheRowLockNeverOverdraw) {
  // Four threads make 20 attempts at 10 coins each, but 50 coins cover five, so exactly five must
  // succeed in whatever order the threads run.
  auto id = AddUser("Cy", 1, 50);
  std::atomic<int> paid{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        store_->Write([&](StoreTx& tx) {
          // The second argument asks for the row lock, so the balance cannot change between this
          // read and the spend.
          auto u = tx.UserById(id, true);
          if (u->coins >= 10 && tx.SpendCoins(id, 10)) ++paid;
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(paid.load(), 5);
  store_->Read([&](StoreTx& tx) { EXPECT_EQ(tx.UserById(id)->coins, 0); });
}

TEST_P(StoreTest, RanksAreDistinctAndEqualTimesRankWhoeverSetThemFirst) {
  auto a = AddUser("A", 1), b = AddUser("B", 2), c = AddUser("C", 1), d = AddUser("D", 1);
  SetTime(a, 1, 7, 50000);
  SetTime(b, 2, 7, 40000);
  SetTime(c, 1, 7, 50000);  // ties A, later
  SetTime(d, 1, 8, 10000);  // another track
  store_->Read([&](StoreTx& tx) {
    auto ta = *tx.Best(a, 7), tb = *tx.Best(b, 7), tc = *tx.Best(c, 7);
    EXPECT_EQ(tx.WorldRank(tb), 1);
    EXPECT_EQ(tx.WorldRank(ta), 2);
    EXPECT_EQ(tx.WorldRank(tc), 3);
    EXPECT_EQ(tx.NationalRank(ta), 1);
    EXPECT_EQ(tx.NationalRank(tc), 2);
    EXPECT_EQ(tx.NationalRank(tb), 1);
    EXPECT_EQ(*tx.WorldRecord(7), 40000);
    EXPECT_EQ(*tx.NationalRecord(7, 1), 50000);
    EXPECT_FALSE(tx.NationalRecord(7, 9));
    auto page = tx.Leaderboard(7, std::nullopt, 1, 2);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].nickname, "A");
    EXPECT_EQ(page[1].nickname, "C");
    auto national = tx.Leaderboard(7, 1, 0, 10);
    ASSERT_EQ(national.size(), 2u);
    EXPECT_EQ(national[0].nickname, "A");
    EXPECT_EQ(tx.WorldBest(7)->ghost, "ghost-40000");
    EXPECT_EQ(tx.NationalBest(7, 1)->user, a);
    EXPECT_EQ(tx.TimeAt(7, std::nullopt, 2)->user, c);
    EXPECT_EQ(tx.TimeAt(7, std::nullopt, 2)->ghost, "ghost-50000");
    EXPECT_EQ(tx.TimeAt(7, 1, 1)->user, c);
    EXPECT_FALSE(tx.TimeAt(7, std::nullopt, 3));
    EXPECT_FALSE(tx.TimeAt(7, 2, 1));
  });
  // Within a transaction that wrote a time the place comes from the table.
  EXPECT_THROW(store_->Write([&](StoreTx& tx) {
    tx.ReplaceBest({0, d, 7, 1, 45000, "[]", "ghost-45000", 0});
    EXPECT_EQ(tx.TimeAt(7, std::nullopt, 1)->user, d);
    EXPECT_EQ(tx.TimeAt(7, 1, 0)->ghost, "ghost-45000");
    throw std::runtime_error("roll back");
  }), std::runtime_error);
  // A improves to C's time again: now A set it later than C.
  SetTime(a, 1, 7, 50000);
  store_->Read([&](StoreTx& tx) {
    EXPECT_EQ(tx.WorldRank(*tx.Best(c, 7)), 2);
    EXPECT_EQ(tx.WorldRank(*tx.Best(a, 7)), 3);
    EXPECT_EQ(tx.BestsOfUser(a).size(), 1u);
  });
}

// Two stores on one database stand for two server processes: each keeps its
// own rank index, and each must answer what the other wrote.
TEST_P(StoreTest, TwoProcessesOnOneStoreAgreeOnRanksAndPagesAfterWritesThroughEither) {
  auto other = Store::Open(db_->url(), 2);
  // Exact agreement at every read: no staleness allowed here (see the next test).
  for (Store* s : {store_.get(), other.get()}) s->SetRankStaleness(std::chrono::milliseconds(0));
  std::vector<std::int64_t> users;
  for (int i = 0; i < 6; ++i) users.push_back(AddUser("R" + std::to_string(i), i % 2));
  // Both indexes are built before the writes, so only catching up can show them.
  store_->LoadRanks();
  other->LoadRanks();
  auto ranks_in = [&](Store& s, std::int64_t user) {
    std::pair<std::int64_t, std::int64_t> r;
    s.Read([&](StoreTx& tx) {
      auto best = tx.Best(user, 3);
      r = best ? std::make_pair(tx.WorldRank(*best), tx.NationalRank(*best)) : std::make_pair(0L, 0L);
    });
    return r;
  };
  auto page_in = [&](Store& s, std::optional<std::int64_t> country) {
    std::vector<std::string> names;
    s.Read([&](StoreTx& tx) {
      for (const auto& row : tx.Leaderboard(3, country, 0, 10)) names.push_back(row.nickname);
    });
    return names;
  };
  SetTime(users[0], 0, 3, 50000);
  SetTime(users[1], 1, 3, 50000);  // ties R0, later
  EXPECT_EQ(ranks_in(*other, users[1]), std::make_pair(2L, 1L));
  // Writes through the other process: a faster time, then R0 setting the tie again.
  other->Write([&](StoreTx& tx) {
    tx.ReplaceBest({0, users[2], 3, 0, 45000, "[]", "", 0});
    // Its own transaction already ranks and records the new time.
    EXPECT_EQ(tx.WorldRank(*tx.Best(users[2], 3)), 1);
    EXPECT_EQ(*tx.WorldRecord(3), 45000);
    EXPECT_EQ(tx.WorldRank(*tx.Best(users[0], 3)), 2);
  });
  other->Write([&](StoreTx& tx) { tx.ReplaceBest({0, users[0], 3, 0, 50000, "[]", "", 0}); });
  SetTime(users[3], 1, 3, 60000);
  for (Store* s : {store_.get(), other.get()}) {
    EXPECT_EQ(page_in(*s, std::nullopt), (std::vector<std::string>{"R2", "R1", "R0", "R3"}));
    EXPECT_EQ(page_in(*s, 0), (std::vector<std::string>{"R2", "R0"}));
    EXPECT_EQ(ranks_in(*s, users[0]), std::make_pair(3L, 2L));
    EXPECT_EQ(ranks_in(*s, users[1]), std::make_pair(2L, 1L));
    EXPECT_EQ(ranks_in(*s, users[3]), std::make_pair(4L, 2L));
  }
  // A slower time in a transaction that rolls back: ranked and recorded within
  // it, never seen outside it.
  EXPECT_THROW(store_->Write([&](StoreTx& tx) {
    tx.ReplaceBest({0, users[2], 3, 0, 70000, "[]", "", 0});
    EXPECT_EQ(*tx.WorldRecord(3), 50000);
    EXPECT_EQ(tx.WorldRank(*tx.Best(users[2], 3)), 4);
    EXPECT_EQ(tx.NationalRank(*tx.Best(users[0], 3)), 1);
    throw std::runtime_error("roll back");
  }), std::runtime_error);
  for (Store* s : {store_.get(), other.get()})
    s->Read([&](StoreTx& tx) {
      EXPECT_EQ(*tx.WorldRecord(3), 45000);
      EXPECT_EQ(*tx.NationalRecord(3, 1), 50000);
      EXPECT_FALSE(tx.NationalRecord(3, 7));
      EXPECT_EQ(tx.WorldRank(*tx.Best(users[2], 3)), 1);
      EXPECT_EQ(tx.WorldBest(3)->user, users[2]);
      EXPECT_EQ(tx.NationalBest(3, 1)->user, users[1]);
    });
  // A store opened afterwards builds its index from the table and agrees.
  auto late = Store::Open(db_->url(), 1);
  late->SetRankStaleness(std::chrono::milliseconds(0));
  EXPECT_EQ(page_in(*late, std::nullopt), page_in(*store_, std::nullopt));
  EXPECT_EQ(late->ranks().Times(), 4);
}

// PostgreSQL hands out seq at insert: a time with a lower seq can commit after
// one with a higher seq that another process has already read.
TEST_P(StoreTest, ATimeCommittedAfterALaterOneStillReachesEveryIndex) {
  if (GetParam() == TestDatabase::Kind::SQLite) GTEST_SKIP() << "SQLite commits one writer at a time";
  auto slow = AddUser("Slow", 1), fast = AddUser("Fast", 1);
  auto reader = Store::Open(db_->url(), 1);
  reader->LoadRanks();
  std::promise<void> inserted, release;
  std::thread writer([&] {
    store_->Write([&](StoreTx& tx) {
      tx.ReplaceBest({0, slow, 4, 1, 30000, "[]", "", 0});
      inserted.set_value();
      release.get_future().wait();
    });
  });
  inserted.get_future().wait();
  SetTime(fast, 1, 4, 35000);  // a higher seq, committed first
  reader->Read([&](StoreTx& tx) { EXPECT_EQ(tx.WorldRank(*tx.Best(fast, 4)), 1); });
  release.set_value();
  writer.join();
  std::this_thread::sleep_for(Store::kRankStaleness);
  reader->Read([&](StoreTx& tx) {
    EXPECT_EQ(tx.WorldRank(*tx.Best(fast, 4)), 2);
    EXPECT_EQ(tx.Leaderboard(4, std::nullopt, 0, 5).size(), 2u);
  });
}

// Reads in another process need no catch-up query of their own: they may lag
// behind a write there, but never by more than the bound. The writing process
// ranks its own committed time at once.
TEST_P(StoreTest, AWriteInAnotherProcessIsSeenWithinTheStalenessBound) {
  auto other = Store::Open(db_->url(), 2);
  auto a = AddUser("Early", 1), b = AddUser("Late", 1), probe = AddUser("Probe", 1);
  SetTime(a, 1, 5, 50000);
  other->LoadRanks();
  store_->LoadRanks();
  // Where a time of 45 s would rank: behind Late's 40 s only once that is seen.
  auto rank_at_45s = [&](Store& s) {
    std::int64_t rank = 0;
    s.Read([&](StoreTx& tx) { rank = tx.WorldRank({1 << 30, probe, 5, 1, 45000, "", "", 0}); });
    return rank;
  };
  ASSERT_EQ(rank_at_45s(*other), 1);
  auto wrote = std::chrono::steady_clock::now();
  SetTime(b, 1, 5, 40000);
  EXPECT_EQ(rank_at_45s(*store_), 2) << "the writing process ranks its own time at once";
  while (rank_at_45s(*other) != 2 && std::chrono::steady_clock::now() - wrote < 10 * Store::kRankStaleness)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The bound, plus one poll under a loaded machine.
  EXPECT_LE(std::chrono::steady_clock::now() - wrote, 2 * Store::kRankStaleness);
  std::this_thread::sleep_for(Store::kRankStaleness);
  EXPECT_EQ(rank_at_45s(*other), 2) << "past the bound every read reflects the write";
  other->Read([&](StoreTx& tx) {
    auto page = tx.Leaderboard(5, std::nullopt, 0, 5);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].nickname, "Late");
  });
}

// The players' boards come from each process's rank index: a change through
// one process, a change within the writing transaction itself, and a player
// whose counts were never logged (a row from before the log) all rank as the
// table orders them, in every process and in one opened afterwards.
TEST_P(StoreTest, TrophyAndPointsBoardsAgreeWithTheTableInEveryProcess) {
  // Written before the indexes below are built, as a row from before the log would be.
  store_->database().Transact(true, [&](SqlTransaction& tx) {
    tx.Query("INSERT INTO users (device_id, nickname, nickname_key, country, registered, points, points_at, "
             "trophy_total, trophy_at) VALUES ('d-old', 'Old', 'old', 2, 0, 7, 100, 2, 50)");
  });
  auto one = Store::Open(db_->url(), 2), other = Store::Open(db_->url(), 2);
  for (Store* s : {one.get(), other.get()}) s->SetRankStaleness(std::chrono::milliseconds(0));
  auto p0 = AddUser("P0", 1), p1 = AddUser("P1", 2), p2 = AddUser("P2", 1);
  auto p3 = AddUser("P3", 2), p4 = AddUser("P4", 1);
  other->LoadRanks();
  one->Write([&](StoreTx& tx) {
    User u1 = *tx.UserById(p1), u2 = *tx.UserById(p2);
    u1.points = 10, u1.points_at = 200, u2.points = 10, u2.points_at = 150;
    tx.SetMultiplayerRecord(u1);
    tx.SetMultiplayerRecord(u2);
    tx.SetTrophyTotal(p3, 2, 50);  // ties Old's count and moment: the older account first
  });
  other->Write([&](StoreTx& tx) {
    User u0 = *tx.UserById(p0);
    EXPECT_EQ(tx.PointsRank(u0, std::nullopt), 4);
    u0.points = 20, u0.points_at = 300;
    tx.SetMultiplayerRecord(u0);
    EXPECT_EQ(tx.PointsRank(u0, std::nullopt), 1);
    EXPECT_EQ(tx.PointsRank(u0, 1), 1);
    EXPECT_EQ(tx.PointsRank(*tx.UserById(p2), std::nullopt), 2);
    EXPECT_EQ(tx.PointsLeaderboard(std::nullopt, 0, 2).front().user, p0);
  });
  auto truth = [&](std::string_view order, std::string_view where) {
    std::vector<std::string> names;
    store_->database().Transact(false, [&](SqlTransaction& tx) {
      std::string sql = "SELECT nickname FROM users " + std::string(where) + " ORDER BY " + std::string(order);
      for (const Row& r : tx.Query(sql)) names.push_back(r.Text(0));
    });
    return names;
  };
  auto points_world = truth("points DESC, points_at, id", "");
  auto points_2 = truth("points DESC, points_at, id", "WHERE country = 2");
  auto trophies = truth("trophy_total DESC, trophy_at, id", "WHERE trophy_total > 0");
  ASSERT_EQ(points_world, (std::vector<std::string>{"P0", "P2", "P1", "Old", "P3", "P4"}));
  auto late = Store::Open(db_->url(), 1);
  late->SetRankStaleness(std::chrono::milliseconds(0));
  for (Store* s : {one.get(), other.get(), late.get()})
    s->Read([&](StoreTx& tx) {
      std::vector<std::string> page, page_2, by_rank(points_world.size()), trophy_order(trophies.size());
      for (const PointsRow& r : tx.PointsLeaderboard(std::nullopt, 0, 10)) page.push_back(r.nickname);
      for (const PointsRow& r : tx.PointsLeaderboard(2, 0, 10)) page_2.push_back(r.nickname);
      EXPECT_EQ(page, points_world);
      EXPECT_EQ(page_2, points_2);
      EXPECT_EQ(tx.PointsLeaderboard(std::nullopt, 1, 1).at(0).points, 10);
      for (std::int64_t id : {p0, p1, p2, p3, p4, tx.UserByDevice("d-old")->id}) {
        User u = *tx.UserById(id);
        by_rank.at(static_cast<std::size_t>(tx.PointsRank(u, std::nullopt) - 1)) = u.nickname;
        std::int64_t trophy_rank = tx.TrophyRank(u, std::nullopt);
        if (u.trophy_total > 0) trophy_order.at(static_cast<std::size_t>(trophy_rank - 1)) = u.nickname;
        else EXPECT_EQ(trophy_rank, 0);
      }
      EXPECT_EQ(by_rank, points_world);
      EXPECT_EQ(trophy_order, trophies);
      EXPECT_EQ(tx.TrophyPlayers(std::nullopt), 2);
      EXPECT_EQ(tx.TrophyPlayers(1), 0);
      EXPECT_EQ(tx.MostTrophies(std::nullopt), 2);
      EXPECT_EQ(tx.MostTrophies(1), 0);
      EXPECT_EQ(tx.UserCount(std::nullopt), 6);
      EXPECT_EQ(tx.UserCount(2), 3);
    });
}

TEST_P(StoreTest, OwnershipTrophiesSubscriptionsAndPromotions) {
  auto id = AddUser("E", 3);
  store_->Write([&](StoreTx& tx) {
    EXPECT_TRUE(tx.AddOwned(id, "decal", 4));
    EXPECT_FALSE(tx.AddOwned(id, "decal", 4));
    // The two calls add up: 1 and 2 make 3, both earned and pending, until SeenTrophies clears the
    // pending part.
    tx.AddTrophies(id, 2, 1);
    tx.AddTrophies(id, 2, 2);
    auto s1 = tx.AddSubscription(id, "os-1");
    // Adding the same subscription again returns the first id instead of making a second row, so a
    // single delete is enough.
    EXPECT_EQ(tx.AddSubscription(id, "os-1"), s1);
    EXPECT_TRUE(tx.DeleteSubscription(s1));
    EXPECT_FALSE(tx.DeleteSubscription(s1));
  });
  store_->Write([&](StoreTx& tx) {
    EXPECT_EQ(tx.Owned(id, "decal"), std::vector<std::int64_t>{4});
    EXPECT_TRUE(tx.Owned(id, "addon").empty());
    EXPECT_EQ(tx.Trophies(id)[2].earned, 3);
    EXPECT_EQ(tx.Trophies(id)[2].pending, 3);
    tx.SeenTrophies(id);
    EXPECT_EQ(tx.Trophies(id)[2].pending, 0);
    auto p1 = tx.InsertPromo({0, "one", "", "https://a", 3000, 0, "89", "image/png", 0, 5000});
    auto p2 = tx.InsertPromo({0, "two", "", "https://b", 3000, 0, "89", "image/png", 0, 5000});
    EXPECT_EQ(tx.NextPromo(id, 100)->id, p1);
    // Once this user has viewed the first promotion, the second is next. At 6000 neither is
    // offered, as that is past the 5000 in their last field.
    tx.RecordPromoView(p1, id, 1, 0);
    EXPECT_EQ(tx.NextPromo(id, 100)->id, p2);
    EXPECT_FALSE(tx.NextPromo(id, 6000));
    EXPECT_EQ(tx.PromoById(p2)->image_hex, "89");
  });
}

TEST_P(StoreTest, TrophyAndPointsRankings) {
  auto a = AddUser("TA", 1), b = AddUser("TB", 2), c = AddUser("TC", 1);
  store_->Write([&](StoreTx& tx) {
    // A and B tie on 3 trophies, and the smaller last argument wins the tie: B's 5 beats A's 10. C
    // has 1 and comes last.
    tx.SetTrophyTotal(a, 3, 10);
    tx.SetTrophyTotal(b, 3, 5);
    tx.SetTrophyTotal(c, 1, 1);
  });
  store_->Read([&](StoreTx& tx) {
    EXPECT_EQ(tx.TrophyRank(*tx.UserById(b), std::nullopt), 1);
    EXPECT_EQ(tx.TrophyRank(*tx.UserById(a), std::nullopt), 2);
    EXPECT_EQ(tx.TrophyRank(*tx.UserById(a), 1), 1);
    EXPECT_EQ(tx.TrophyRank(*tx.UserById(c), 1), 2);
    EXPECT_EQ(tx.TrophyPlayers(std::nullopt), 3);
    EXPECT_EQ(tx.MostTrophies(1), 3);
    EXPECT_EQ(tx.PointsRank(*tx.UserById(c), std::nullopt), 3);
    EXPECT_EQ(tx.PointsLeaderboard(1, 0, 10).size(), 2u);
    EXPECT_EQ(tx.UserCount(std::nullopt), 3);
  });
}

TEST_P(StoreTest, AnAccountComesWithItsBestOnTheTrackAskedAndNoOtherTrack) {
  auto racer = AddUser("UR", 4, 30), idle = AddUser("UI", 5);
  SetTime(racer, 4, 1, 41000);
  SetTime(racer, 4, 2, 52000);
  SetTime(racer, 4, 1, 40500);
  struct Case {
    std::int64_t user, track;
    bool found;
    std::optional<std::int64_t> time_ms;
  };
  const Case cases[] = {{racer, 1, true, 40500}, {racer, 2, true, 52000}, {racer, 3, true, std::nullopt},
                        {idle, 1, true, std::nullopt}, {idle + racer + 100, 1, false, std::nullopt}};
  for (bool lock : {false, true})
    store_->Write([&](StoreTx& tx) {
      for (const Case& c : cases) {
        auto got = tx.UserWithBest(c.user, c.track, lock);
        ASSERT_EQ(got.has_value(), c.found) << "user " << c.user << " track " << c.track;
        if (!got) continue;
        User plain = *tx.UserById(c.user);
        EXPECT_EQ(got->user.nickname, plain.nickname);
        EXPECT_EQ(got->user.coins, plain.coins);
        EXPECT_EQ(got->user.country, plain.country);
        ASSERT_EQ(got->best.has_value(), c.time_ms.has_value()) << "user " << c.user << " track " << c.track;
        if (!got->best) continue;
        auto best = tx.Best(c.user, c.track);
        EXPECT_EQ(got->best->time_ms, *c.time_ms);
        EXPECT_EQ(got->best->seq, best->seq);
        EXPECT_EQ(got->best->country, 4);
        EXPECT_EQ(got->best->splits, "[]");
      }
    });
}

TEST_P(StoreTest, AwardsAddEachKindCoinsAndTotalAndEveryProcessRanksTheNewTotal) {
  auto rival = AddUser("AR", 1), winner = AddUser("AW", 1, 100);
  store_->Write([&](StoreTx& tx) { tx.SetTrophyTotal(rival, 3, 40); });
  struct Award {
    std::array<std::int64_t, 4> counts;
    std::int64_t total, at, coins;
    std::array<std::int64_t, 4> earned;  // the tally after it
    std::int64_t rank;                   // among both players, by total then moment
  };
  const Award awards[] = {
      {{1, 0, 0, 0}, 1, 10, 25, {1, 0, 0, 0}, 2},
      {{0, 2, 0, 1}, 4, 20, 0, {1, 2, 0, 1}, 1},
      {{0, 0, 0, 0}, 4, 30, 5, {1, 2, 0, 1}, 1},  // coins alone: no kind changes
      {{2, 0, 1, 0}, 7, 50, 40, {3, 2, 1, 1}, 1},
  };
  std::int64_t coins = 100;
  for (const Award& a : awards) {
    store_->Write([&](StoreTx& tx) { tx.AwardTrophies(winner, a.counts, a.total, a.at, a.coins); });
    coins += a.coins;
    // A process that starts now loads the players' rows; the first one learns the change log.
    auto late = Store::Open(db_->url(), 1);
    late->SetRankStaleness(std::chrono::milliseconds(0));
    for (Store* s : {store_.get(), late.get()})
      s->Read([&](StoreTx& tx) {
        User u = *tx.UserById(winner);
        EXPECT_EQ(u.coins, coins);
        EXPECT_EQ(u.trophy_total, a.total);
        EXPECT_EQ(u.points, 0);
        TrophyCounts held = tx.Trophies(winner);
        for (std::size_t i = 0; i < 4; ++i) {
          EXPECT_EQ(held[i].earned, a.earned[i]) << "kind " << i << " after total " << a.total;
          EXPECT_EQ(held[i].pending, a.earned[i]);
        }
        EXPECT_EQ(tx.TrophyRank(u, std::nullopt), a.rank);
        EXPECT_EQ(tx.TrophyRank(*tx.UserById(rival), 1), 3 - a.rank);
        EXPECT_EQ(tx.MostTrophies(1), std::max<std::int64_t>(3, a.total));
      });
  }
}

// Runs each TEST_P once per database and puts KindName's text into the test name. Without a
// PostgreSQL server, that half is skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Server::Store
