// Reliability of the game server as a whole: many simulated players against
// several processes, a process killed mid-load, and a corpus of bad requests.
// After each, every player's coins, fuel, trophies and multiplayer points must
// equal what replaying the ledgers gives, and every acknowledged write must be
// in the store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "load_client.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/server_process.h"

namespace Redirar::Tests {
namespace {

using nlohmann::json;
using Server::Store::TestDatabase;
using Server::Testing::ServerProcess;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : fallback;
}

std::vector<std::string> LoadArgs() {
  // Hundreds of players on one address: neither the rate nor the connection cap per address applies.
  return {"--rate-limit", "0", "--max-connections-per-address", "0", "--room-size", "4", "--room-countdown", "1",
          "--room-length", "4"};
}

class Reliability : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL reliability tests skipped";
  }

  std::unique_ptr<ServerProcess> Start() {
    return std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, db_->url(), REDIRAR_SERVER_CONTENT, LoadArgs());
  }

  // Plays `players` sessions on `threads` threads; returns what was acknowledged.
  std::vector<Acknowledged> Play(int players, int threads, const LoadOptions& options, LoadStats& stats) {
    std::vector<Acknowledged> acks(static_cast<std::size_t>(players));
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (int n; (n = next++) < players;) acks[static_cast<std::size_t>(n)] = PlaySession(n, options, stats);
      });
    for (auto& t : pool) t.join();
    return acks;
  }

  // The ledgers replayed against the balances, and the acknowledged writes looked up.
  void CheckStore(const std::vector<Acknowledged>& acks) {
    auto store = Server::Store::Store::Open(db_->url(), 2);
    int checked = 0;
    store->Read([&](Server::Store::StoreTx& tx) {
      for (const Acknowledged& a : acks) {
        if (a.user == 0) continue;
        ++checked;
        auto u = tx.UserById(a.user);
        ASSERT_TRUE(u) << "acknowledged account " << a.user << " is missing";
        std::int64_t coins = 0, fuel = 0, trophies = 0, points = 0, free = 0;
        for (const auto& row : tx.Ledger(a.user)) {
          coins += row.value;
          json data = json::parse(row.data);
          if (row.type == "trophy") trophies += static_cast<std::int64_t>(data["trophies"].size());
          if (row.type == "freecoins") ++free;
          if (row.type == "room") {
            points = std::max<std::int64_t>(0, points + data["race_points"].get<std::int64_t>());
            EXPECT_EQ(points, data["total_points"]);
          }
        }
        for (const auto& row : tx.FuelLedger(a.user)) fuel += row.value;
        std::int64_t tally = 0;
        for (const auto& t : tx.Trophies(a.user)) tally += t.earned;
        EXPECT_EQ(u->coins, coins) << "player " << a.user;
        EXPECT_EQ(u->fuel, fuel) << "player " << a.user;
        EXPECT_EQ(tally, trophies) << "player " << a.user;
        EXPECT_EQ(u->trophy_total, trophies) << "player " << a.user;
        EXPECT_EQ(u->points, points) << "player " << a.user;
        if (a.best_ms) {
          auto best = tx.Best(a.user, 1);
          ASSERT_TRUE(best) << "acknowledged race of " << a.user << " is missing";
          EXPECT_LE(best->time_ms, a.best_ms);
        }
        if (a.decal) {
          EXPECT_TRUE(tx.Owns(a.user, "decal", 8)) << "acknowledged unlock of " << a.user;
        }
        EXPECT_GE(free, a.free_coins);
        EXPECT_GE(static_cast<int>(tx.FuelLedger(a.user).size()), a.fuel_changes + 1);
        if (a.room) {
          bool closed = false;
          for (const auto& m : tx.Members(a.room, false))
            if (m.user == a.user) closed = !m.open && !m.result.empty();
          EXPECT_TRUE(closed) << "room " << a.room << " of " << a.user;
        }
      }
    });
    EXPECT_GT(checked, 0);
  }

  std::unique_ptr<TestDatabase> db_;
};

TEST_P(Reliability, LoadOfSeveralHundredPlayersLeavesEveryLedgerBalanced) {
  bool pg = GetParam() == TestDatabase::Kind::PostgreSQL;
  auto a = Start();
  auto b = pg ? Start() : nullptr;
  LoadOptions options;
  options.servers = {a.get()};
  if (b) options.servers.push_back(b.get());
  options.deadline = Clock::now() + std::chrono::seconds(EnvInt("REDIRAR_LOAD_SECONDS", 60));
  LoadStats stats;
  auto start = Clock::now();
  auto acks = Play(EnvInt("REDIRAR_LOAD_PLAYERS", 300), EnvInt("REDIRAR_LOAD_THREADS", 48), options, stats);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s, %zu server process(es):\n%s", Server::Store::KindName(GetParam()), options.servers.size(),
              stats.Table(seconds).c_str());
  EXPECT_EQ(stats.server_errors.load(), 0);
  EXPECT_EQ(stats.no_reply.load(), 0);
  int in_rooms = 0;
  for (const auto& ack : acks) in_rooms += ack.room != 0;
  EXPECT_GT(in_rooms, 0);
  CheckStore(acks);
}

TEST_P(Reliability, AProcessKilledMidLoadLosesNoAcknowledgedWrite) {
  auto a = Start();
  auto b = GetParam() == TestDatabase::Kind::PostgreSQL ? Start() : nullptr;
  LoadOptions options;
  options.servers = {a.get()};
  if (b) options.servers.push_back(b.get());
  options.deadline = Clock::now() + std::chrono::seconds(40);
  options.request_attempts = 40;  // the game retries; so does this player while the process is down
  LoadStats stats;
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    a->Kill();
    // Sessions spend whole seconds waiting on room windows: stay down until a player has
    // actually met the dead process, so the restart always follows lost connections.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (stats.no_reply.load() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a->Restart();
  });
  auto acks = Play(EnvInt("REDIRAR_KILL_PLAYERS", 80), 24, options, stats);
  killer.join();
  EXPECT_GT(stats.no_reply.load(), 0) << "the kill came after the load";
  EXPECT_EQ(stats.server_errors.load(), 0);
  CheckStore(acks);
}

INSTANTIATE_TEST_SUITE_P(Stores, Reliability,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Server::Store::KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Tests
