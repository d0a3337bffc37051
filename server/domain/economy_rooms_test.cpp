// Fuel, free coins, the daily bonus, coin packs and rooms on both stores, with
// the server's clock in the test's hand.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "domain/game.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"

namespace Redirar::Server::Domain {
namespace {

using Store::TestDatabase;

// The verifier and the coin pack claims share this key, so a token built with another key stands
// out as a refusal.
constexpr const char* kKey = "unit-store-key";
constexpr const char* kPackage = "org.redirar.test";
// In seconds, the unit Advance takes.
constexpr std::int64_t kDay = 86400;

class GameTest : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL tests skipped";
    store_ = Store::Store::Open(db_->url(), 4);
    store_->Migrate();
    catalogue_ = Catalogue::Load(std::string(REDIRAR_TEST_SOURCE_DIR) + "/testdata");
    catalogue_.LoadLayouts(Testing::TracksDirectory());
    rules_.room_size = 3;
    rules_.room_countdown = 10;
    rules_.room_length = 150;  // long enough for a lap the car can drive on any of the tracks
    rules_.room_places = {{20, 300, 3}, {10, 100, 1}};
    rules_.room_dnf = {-5, 0, 0};
    game_ = std::make_unique<Game>(*store_, catalogue_, rules_, "1.0", verifier_, [this] { return now_ms_.load(); });
  }

  // The clock runs in milliseconds while the rules count in seconds, hence the factor.
  void Advance(std::int64_t seconds) { now_ms_ += seconds * 1000; }

  // The view token of a rewarded advert of `length_ms` the player began to watch now.
  std::string Token(std::int64_t user, std::int64_t length_ms = 0) {
    Store::Promo p;
    p.title = p.body = p.target = "Night cup";
    p.duration_ms = length_ms;
    p.ends_at = std::numeric_limits<std::int32_t>::max();
    std::int64_t promo = 0;
    store_->Write([&](Store::StoreTx& tx) { promo = tx.InsertPromo(p); });
    return game_->AdvertToken(promo, user).body["token"].get<std::string>();
  }

  std::int64_t Player(const std::string& nickname, int country = 1) {
    return game_->Create({"", "dev-" + nickname, nickname, country, "", ""}).body["id"].get<std::int64_t>();
  }

  // Reads the stored row, not a reply, so the tests see what was really saved. The id must exist,
  // because the optional is dereferenced unchecked.
  Store::User User(std::int64_t id) {
    Store::User u;
    store_->Read([&](Store::StoreTx& tx) { u = *tx.UserById(id); });
    return u;
  }

  // What the ledgers say the balance and the tank are.
  std::pair<std::int64_t, std::int64_t> Replay(std::int64_t id) {
    std::int64_t coins = 0, fuel = 0;
    store_->Read([&](Store::StoreTx& tx) {
      for (const auto& r : tx.Ledger(id)) coins += r.value;
      for (const auto& r : tx.FuelLedger(id)) fuel += r.value;
    });
    return {coins, fuel};
  }

  // A balance change without its ledger row, or a row without its change, makes the two sums
  // differ from the account. It works for fuel because a new account's first tank is booked as
  // well.
  void ExpectLedgersMatch(std::int64_t id) {
    auto u = User(id);
    EXPECT_EQ(Replay(id), std::make_pair(u.coins, u.fuel)) << "player " << id;
  }

  int Status(const std::function<Reply()>& fn) {
    try {
      return fn().status;
    } catch (const Refusal& r) {
      return r.status();
    }
  }
  // The reason of a refusal; "" when there was none.
  std::string Refused(const std::function<Reply()>& fn) {
    try {
      fn();
      return "";
    } catch (const Refusal& r) {
      return r.what();
    }
  }

  // Members are destroyed in reverse order, so game_ goes before the verifier, catalogue and store
  // it was built on, and the database goes last.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Store::Store> store_;
  Catalogue catalogue_;
  Rules rules_;
  TestStoreVerifier verifier_{kPackage, kKey};
  // Atomic because the threads of the daily bonus race read it through the game's clock.
  std::atomic<std::int64_t> now_ms_{1'700'000'000'000};
  std::unique_ptr<Game> game_;
};

TEST_P(GameTest, FuelTakesOnlyTheGamesSourcesAndStaysWithinTheTank) {
  auto id = Player("Ana");
  EXPECT_EQ(User(id).fuel, 8);
  EXPECT_FALSE(User(id).fuel_init);
  struct Case { std::int64_t source, amount; int want; std::int64_t tank; };
  const Case cases[] = {
      {6, -1, 201, 7},    // entry fee
      {6, -2, 422, 7},    // not the entry fee's amount
      {1, 5, 422, 7},     // a source only the server applies
      {99, 1, 422, 7},    // no such source
      {2, 2, 201, 9},     // advert
      {2, 2, 201, 10},    // advert, capped at the tank
      {2, 2, 422, 10},    // full
      {3, 3, 422, 10},    // canister into a full tank
      {7, -1, 201, 9},    // restart unit
  };
  for (const Case& c : cases) {
    const std::optional<std::string> token = c.source == 2 ? std::optional(Token(id)) : std::nullopt;
    EXPECT_EQ(Status([&] { return game_->Fuel({id, c.source, c.amount}, token); }), c.want) << c.source << " " << c.amount;
    EXPECT_EQ(User(id).fuel, c.tank) << c.source << " " << c.amount;
  }
  auto canister = game_->Fuel({id, 3, 3});
  EXPECT_EQ(canister.body["fuel"]["amount"], 1);  // only what fits
  EXPECT_EQ(canister.body["free_fuel_after"], 3600);
  for (int i = 0; i < 3; ++i) game_->Fuel({id, 6, -1});
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 3, 3}); }), 422);  // not ready yet
  Advance(3600);
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 3, 3}); }), 201);
  for (int i = 0; i < 10; ++i) game_->Fuel({id, 6, -1});
  EXPECT_EQ(User(id).fuel, 0);
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 6, -1}); }), 412);

  auto init = game_->InitFuel(id);
  EXPECT_EQ(init.status, 201);
  EXPECT_EQ(init.body["fuel"]["amount"], 8);
  EXPECT_EQ(game_->InitFuel(id).status, 200);
  EXPECT_EQ(User(id).fuel, 8);
  EXPECT_EQ(game_->Intro(id).body["fuel_init"], true);
  EXPECT_EQ(Status([&] { return game_->InitFuel(4242); }), 400);
  ExpectLedgersMatch(id);
}

// A watched advert's fuel and free coins are paid once, against a token the server
// issued at least the advert's length before; older games' claims without one only
// with the operator's setting.
TEST_P(GameTest, RewardedAdvertsPayOnlyAgainstAViewTokenPlayedToItsEnd) {
  auto id = Player("Vi"), other = Player("Wu");
  for (int i = 0; i < 3; ++i) game_->Fuel({id, 6, -1});
  auto fuel = [&](const std::optional<std::string>& token) { return Status([&] { return game_->Fuel({id, 2, 2}, token); }); };
  EXPECT_EQ(fuel(std::nullopt), 422) << "no token";
  EXPECT_EQ(fuel("made-up"), 422);
  EXPECT_EQ(fuel(Token(other)), 422) << "another player's token";
  const std::string early = Token(id, 30000);
  Advance(29);
  EXPECT_EQ(fuel(early), 422) << "redeemed before the advert's 30 s";
  const std::string watched = Token(id, 30000);
  Advance(30);
  EXPECT_EQ(fuel(watched), 201);
  EXPECT_EQ(fuel(watched), 422) << "used twice";
  EXPECT_EQ(User(id).fuel, 7);
  auto coins = [&](const std::optional<std::string>& token) { return Status([&] { return game_->FreeCoins(id, token); }); };
  EXPECT_EQ(coins(std::nullopt), 422);
  EXPECT_EQ(coins(watched), 422);
  EXPECT_EQ(coins(Token(id)), 201);
  EXPECT_EQ(User(id).coins, 100);  // the one claim paid
  ExpectLedgersMatch(id);

  Rules lenient = rules_;
  lenient.accept_unverified_advert_rewards = true;
  Game older(*store_, catalogue_, lenient, "1.0", verifier_, [this] { return now_ms_.load(); });
  EXPECT_EQ(older.Fuel({id, 2, 2}).status, 201);
  EXPECT_EQ(Status([&] { return older.Fuel({id, 2, 2}, std::string("made-up")); }), 422) << "a bad token is refused all the same";
}

// A race whose entry fee the server refused for an empty tank is not paid, nor stored;
// the next race whose fee is paid is.
TEST_P(GameTest, ARaceWhoseEntryFeeWasRefusedIsNotPaid) {
  auto id = Player("Xu");
  while (User(id).fuel > 0) game_->Fuel({id, 6, -1});
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 6, -1}); }), 412);
  const Testing::Lap lap = Testing::MakeLap(1, 60000);
  EXPECT_EQ(Refused([&] { return game_->Finish({id, 1, 60000, lap.splits, lap.ghost}); }),
            "the server refused this race's entry fee, so its time is not taken");
  EXPECT_EQ(User(id).coins, 0);
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 2, 2}, Token(id)); }), 201);
  EXPECT_EQ(Status([&] { return game_->Fuel({id, 6, -1}); }), 201);
  EXPECT_EQ(game_->Finish({id, 1, 60000, lap.splits, lap.ghost}).status, 201);
  EXPECT_GT(User(id).coins, 0);
  ExpectLedgersMatch(id);
}

TEST_P(GameTest, FreeCoinsFollowTheServersTimer) {
  auto id = Player("Bo");
  auto claimed = game_->FreeCoins(id, Token(id));
  EXPECT_EQ(claimed.body["free_coins_after"], 14400);
  EXPECT_EQ(claimed.body["coins"], User(id).coins) << "the balance after the claim";
  EXPECT_EQ(Status([&] { return game_->FreeCoins(id, Token(id)); }), 422);
  EXPECT_EQ(game_->Intro(id).body["free_coins_after"], 14400);
  Advance(14399);
  EXPECT_EQ(Status([&] { return game_->FreeCoins(id, Token(id)); }), 422);
  Advance(1);
  EXPECT_EQ(Status([&] { return game_->FreeCoins(id, Token(id)); }), 201);
  EXPECT_EQ(User(id).coins, 200 + 100);  // two claims and the first day's bonus
  ExpectLedgersMatch(id);
}

TEST_P(GameTest, TheDailyBonusCyclesFiveDaysAndRestartsAfterAMissedDay) {
  auto id = Player("Cy");
  // Day by day: the bonus day reported, and what the balance gained.
  struct Step { std::int64_t advance_days; int count; int coins; };
  // The second step asks again on the same day and gets nothing. After day five the cycle wraps to
  // day one. The two-day step would have been day two without the gap, so its count of 1 proves
  // the restart.
  const Step steps[] = {{0, 1, 100}, {0, 0, 0}, {1, 2, 200}, {1, 3, 300}, {1, 4, 400},
                        {1, 5, 500}, {1, 1, 100}, {2, 1, 100}, {1, 2, 200}};
  std::int64_t coins = 0;
  for (const Step& s : steps) {
    Advance(s.advance_days * kDay);
    auto intro = game_->Intro(id).body;
    coins += s.coins;
    EXPECT_EQ(intro["daily_bonus_count"], s.count);
    EXPECT_EQ(intro["daily_bonus_value"], s.coins);
    EXPECT_EQ(intro["coins"], coins);
  }
  // Intros that race on a new day pay it once.
  Advance(kDay);
  std::atomic<int> reported{0};
  std::vector<std::thread> threads;
  // The last step left the streak at 2, so this new day is worth 300. One of the eight intros may
  // report a bonus, and the balance must rise by 300, not by 2400.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { reported += game_->Intro(id).body["daily_bonus_count"].get<int>() > 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(reported.load(), 1);
  EXPECT_EQ(User(id).coins, coins + 300);
  ExpectLedgersMatch(id);
}

TEST_P(GameTest, ACoinPackIsBookedOnceAndOnlyWhenVerified) {
  auto ana = Player("Dee"), bo = Player("Eli");
  auto claim = [&](std::int64_t user, const std::string& product, const std::string& transaction,
                   std::int64_t value, const std::string& key = kKey) {
    Json payload{{"packageName", kPackage}, {"productId", product}, {"purchaseTime", 1700000000},
                 {"purchaseState", 0},
                 {"purchaseToken", TestStoreToken(key, kPackage, product, transaction, 1700000000)}};
    return CoinPurchase{user, value, product, transaction, payload.dump()};
  };
  std::int64_t before = User(ana).coins;
  auto booked = game_->PurchaseCoins(claim(ana, "coins6000", "T-1", 6000));
  EXPECT_EQ(booked.status, 201);
  EXPECT_EQ(booked.body["data"]["product"], "coins6000");
  EXPECT_EQ(User(ana).coins, before + 6000);
  EXPECT_EQ(booked.body["coins"], before + 6000) << "the balance after the booking";
  EXPECT_EQ(game_->PurchaseCoins(claim(ana, "coins6000", "T-1", 6000)).body["coins"], before + 6000)
      << "a repeat hears the balance that already holds the pack";
  EXPECT_FALSE(User(ana).show_adverts);
  struct Case { CoinPurchase p; int want; };
  const Case cases[] = {
      {claim(ana, "coins6000", "T-1", 6000), 200},         // the same again: known, nothing credited
      {claim(bo, "coins6000", "T-1", 6000), 422},          // another player's
      {claim(ana, "coins2000", "T-1", 2000), 422},         // another product
      {claim(ana, "coins2000", "T-2", 6000), 422},         // not the product's coins
      {claim(ana, "coins999", "T-3", 999), 422},           // no such product
      {claim(ana, "coins2000", "T-4", 2000, "forged"), 422},  // signed with another key
  };
  for (const Case& c : cases)
    EXPECT_EQ(Status([&] { return game_->PurchaseCoins(c.p); }), c.want) << c.p.product << " " << c.p.transaction;
  auto bad_payload = claim(ana, "coins2000", "T-5", 2000);
  bad_payload.payload = "{\"packageName\": 5}";
  EXPECT_EQ(Status([&] { return game_->PurchaseCoins(bad_payload); }), 422);
  EXPECT_EQ(User(ana).coins, before + 6000);
  EXPECT_EQ(Status([&] { return game_->PurchaseCoins(claim(ana, "coins15000_sale", "T-6", 15000)); }), 201);
  EXPECT_EQ(User(ana).coins, before + 21000);
  ExpectLedgersMatch(ana);
  ExpectLedgersMatch(bo);
}

TEST_P(GameTest, ARoomFillsSchedulesItsWindowOnceAndFinishesOnce) {
  std::vector<std::int64_t> p;
  for (const char* name : {"F1", "F2", "F3", "F4"}) p.push_back(Player(name, name[1] == '1' ? 2 : 1));
  auto first = game_->FindRoom(p[0]);
  EXPECT_EQ(first.status, 201);
  auto room = first.body["id"].get<std::int64_t>();
  EXPECT_EQ(first.body["race_start_time"], 0);
  EXPECT_EQ(User(p[0]).fuel, 6);  // the room's fee, at join
  EXPECT_EQ(game_->FindRoom(p[0]).status, 200);  // the same room again
  auto left = game_->LeaveRoom(room, p[0]);
  EXPECT_EQ(left.status, 200);
  EXPECT_EQ(User(p[0]).fuel, 8);  // refunded
  EXPECT_EQ(left.body["fuel"], 8) << "the tank with the fee back";
  EXPECT_EQ(Status([&] { return game_->LeaveRoom(room, p[0]); }), 422);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game_->FindRoom(p[static_cast<std::size_t>(i)]).body["id"], room);
  auto full = game_->GetRoom(room).body;
  std::int64_t now = now_ms_ / 1000;
  EXPECT_EQ(full["users"].size(), 3u);
  EXPECT_EQ(full["race_start_time"], now + 10);
  EXPECT_EQ(full["race_end_time"], now + 160);
  EXPECT_EQ(Status([&] { return game_->LeaveRoom(room, p[1]); }), 422);  // scheduled: no leaving
  auto other = game_->FindRoom(p[3]).body["id"].get<std::int64_t>();
  EXPECT_NE(other, room);  // never beyond max_players

  const auto track = full["track"].get<std::int64_t>();
  auto time = [&](std::int64_t user, std::int64_t ms) {
    const Testing::Lap lap = Testing::MakeLap(track, ms);
    return Status([&] { return game_->PostRoomTime({room, user, ms, lap.splits, lap.ghost}); });
  };
  // Laps of 90 s or so: a car can drive any of the tracks that fast.
  EXPECT_EQ(time(p[0], 90000), 422);  // before the window
  Advance(10);
  EXPECT_EQ(time(p[0], 90000), 422);  // longer than the window has been open
  Advance(100);
  EXPECT_EQ(time(p[0], 91000), 201);
  EXPECT_EQ(time(p[1], 90000), 201);
  EXPECT_EQ(time(p[0], 92000), 201);  // slower: not kept
  EXPECT_EQ(time(p[3], 90000), 422);  // not in this room
  // A lap no car can drive, or a time without its lap, wins nothing.
  EXPECT_EQ(time(p[2], 3000), 422);
  EXPECT_EQ(Status([&] { return game_->PostRoomTime({room, p[2], 89000, {}, ""}); }), 422);
  auto times = game_->RoomTimes(room).body;
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0]["user"]["id"], p[1]);
  EXPECT_EQ(times[1]["time"], 91000);
  EXPECT_EQ(Status([&] { return game_->FinishRoom(room, p[0]); }), 422);  // window still open
  Advance(60);
  EXPECT_EQ(time(p[2], 90000), 422);  // closed

  auto coins_before = User(p[1]).coins;
  auto result = game_->FinishRoom(room, p[1]);
  EXPECT_EQ(result.status, 201);
  auto& rows = result.body["results"];
  ASSERT_EQ(rows.size(), 3u);
  std::map<std::int64_t, Json> by_user;
  for (const auto& r : rows) by_user[r["user"]["id"].get<std::int64_t>()] = r;
  EXPECT_EQ(by_user[p[1]]["place"], 1);
  EXPECT_EQ(by_user[p[1]]["race_points"], 20);
  EXPECT_EQ(by_user[p[1]]["race_fuel"], 3);
  EXPECT_EQ(by_user[p[0]]["place"], 2);
  EXPECT_EQ(by_user[p[2]]["dnf"], true);
  EXPECT_EQ(by_user[p[2]]["total_points"], 0);  // never below 0
  EXPECT_EQ(result.body["world_rank"]["to"], 1);
  EXPECT_EQ(User(p[1]).coins, coins_before + 300);
  EXPECT_EQ(result.body["coins"], coins_before + 300) << "the asking player's balance, the room's coins in it";
  EXPECT_EQ(by_user[p[1]]["user"]["fuel"], User(p[1]).fuel) << "each result's record holds the tank after the room";
  EXPECT_EQ(User(p[1]).wins, 1);
  EXPECT_EQ(User(p[2]).races, 1);
  // Later calls, from anyone in the room, get the same results and nothing more.
  auto again = game_->FinishRoom(room, p[1]);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["results"], result.body["results"]);
  EXPECT_EQ(again.body["coins"], coins_before + 300);
  EXPECT_EQ(game_->FinishRoom(room, p[0]).body["coins"], User(p[0]).coins) << "each asker hears their own balance";
  EXPECT_EQ(User(p[1]).coins, coins_before + 300);
  EXPECT_EQ(Status([&] { return game_->FinishRoom(room, p[3]); }), 422);
  for (auto id : p) ExpectLedgersMatch(id);
  // The player can join another room now.
  EXPECT_EQ(game_->FindRoom(p[1]).body["id"], other);
}

TEST_P(GameTest, RoomsFinishWhenNobodyAsks) {
  std::vector<std::int64_t> p;
  for (const char* name : {"G1", "G2", "G3"}) p.push_back(Player(name));
  std::int64_t room = 0;
  for (auto id : p) room = game_->FindRoom(id).body["id"].get<std::int64_t>();
  EXPECT_EQ(game_->FinishDueRooms(), 0);
  Advance(160);
  EXPECT_EQ(game_->FinishDueRooms(), 1);
  EXPECT_EQ(game_->FinishDueRooms(), 0);
  // A time that arrives once the room is closed is late, whoever closed it.
  const auto track = game_->GetRoom(room).body["track"].get<std::int64_t>();
  const Testing::Lap lap = Testing::MakeLap(track, 90000);
  EXPECT_EQ(Refused([&] { return game_->PostRoomTime({room, p[1], 90000, lap.splits, lap.ghost}); }),
            "the race window is not open");
  EXPECT_EQ(game_->FinishRoom(room, p[0]).status, 200);
  EXPECT_EQ(User(p[0]).races, 1);
}

// Each test is named after its store kind, so a failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(Stores, GameTest,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Store::KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Server::Domain
