// Server costs at leaderboard scale: finished-race uploads per second, a
// leaderboard page, and a player's own rank, with 100,000 and 1,000,000 times
// stored on one track, on SQLite and (with REDIRAR_TEST_PG_URL) PostgreSQL.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <pqxx/pqxx>

#include "domain/game.h"
#include "store/store.h"
#include "store/test_database.h"

namespace {

using namespace Redirar::Server;
using Store::TestDatabase;

struct Filled {
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<Store::Store> store;
};

// One database per (kind, size), filled once with `n` players who each hold a
// time on track 1; times repeat every 50,000 players so ties are common.
Store::Store* FilledStore(TestDatabase::Kind kind, std::int64_t n) {
  static std::map<std::pair<int, std::int64_t>, Filled> cache;
  auto key = std::make_pair(static_cast<int>(kind), n);
  if (auto it = cache.find(key); it != cache.end()) return it->second.store.get();
  auto db = TestDatabase::Create(kind);
  if (!db) return nullptr;
  auto store = Store::Store::Open(db->url(), 4);
  store->Migrate();
  auto& sql = store->database();
  sql.Transact(true, [&](Store::SqlTransaction& tx) {
    if (kind == TestDatabase::Kind::SQLite) {
      sql.ExecScript(tx, fmt::format(
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < {0}) "
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % 50, 0 FROM s;"
          "INSERT INTO times (seq, user_id, track, country, time_ms, splits, ghost, set_at) "
          "SELECT id, id, 1, country, 40000 + id % 50000, '[]', '', 0 FROM users;", n));
    } else {
      sql.ExecScript(tx, fmt::format(
          "INSERT INTO users (id, device_id, nickname, nickname_key, country, registered) "
          "SELECT i, 'd' || i, 'p' || i, 'p' || i, i % 50, 0 FROM generate_series(1, {0}) i;"
          "INSERT INTO times (seq, user_id, track, country, time_ms, splits, ghost, set_at) "
          "SELECT id, id, 1, country, 40000 + id % 50000, '[]', '', 0 FROM users;"
          "SELECT setval(pg_get_serial_sequence('users', 'id'), {0});"
          "SELECT setval(pg_get_serial_sequence('times', 'seq'), {0});", n));
    }
  });
  if (kind == TestDatabase::Kind::PostgreSQL) {
    // Index-only rank counts need the visibility map that VACUUM writes, and
    // VACUUM cannot run inside a transaction.
    pqxx::connection c(db->url());
    pqxx::nontransaction t(c);
    t.exec("VACUUM ANALYZE times");
    t.exec("VACUUM ANALYZE users");
  } else {
    sql.Transact(true, [&](Store::SqlTransaction& tx) { sql.ExecScript(tx, "ANALYZE"); });
  }
  auto* raw = store.get();
  cache[key] = {std::move(db), std::move(store)};
  return raw;
}

TestDatabase::Kind KindOf(const benchmark::State& s) {
  return s.range(0) == 0 ? TestDatabase::Kind::SQLite : TestDatabase::Kind::PostgreSQL;
}

void Label(benchmark::State& s) {
  s.SetLabel(fmt::format("{} {} times", Store::KindName(KindOf(s)), s.range(1)));
}

void BM_LeaderboardPage(benchmark::State& state) {
  auto* store = FilledStore(KindOf(state), state.range(1));
  if (!store) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  std::int64_t offset = state.range(2) == 0 ? 20 : state.range(1) / 2;
  for (auto _ : state) {
    store->Read([&](Store::StoreTx& tx) { benchmark::DoNotOptimize(tx.Leaderboard(1, std::nullopt, offset, 20)); });
  }
  state.SetLabel(fmt::format("{} {} times, ranks {}..{}", Store::KindName(KindOf(state)), state.range(1), offset + 1,
                             offset + 20));
}

void BM_OwnRank(benchmark::State& state) {
  auto* store = FilledStore(KindOf(state), state.range(1));
  if (!store) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  // The slowest time on the track: every other row is better, the worst case.
  std::int64_t user = 49999;
  for (auto _ : state) {
    store->Read([&](Store::StoreTx& tx) {
      auto best = tx.Best(user, 1);
      benchmark::DoNotOptimize(tx.WorldRank(*best));
      benchmark::DoNotOptimize(tx.NationalRank(*best));
    });
  }
  Label(state);
}

void BM_FinishedRaceUpload(benchmark::State& state) {
  auto* store = FilledStore(KindOf(state), state.range(1));
  if (!store) return state.SkipWithError("REDIRAR_TEST_PG_URL not set");
  Domain::Catalogue catalogue;
  catalogue.mutable_difficulties().push_back({1, 0, 0, 500});
  for (int t = 0; t < 4; ++t) catalogue.mutable_rewards()[{1, t}] = {100, 1};
  catalogue.mutable_tracks().push_back({1, 1, "track-01", 90, {60, 50, 45, 40}, true});
  Domain::TestStoreVerifier verifier("bench", "");  // no coin packs in this benchmark
  Domain::Game game(*store, catalogue, {}, "bench", verifier);
  std::int64_t user = 1, time = 39000;
  for (auto _ : state) {
    // Each upload is a new best for its player, so it writes, pays and ranks.
    benchmark::DoNotOptimize(game.Finish({user, 1, time, {time / 2}, ""}));
    user = user % state.range(1) + 1;
    if (user == 1) --time;
  }
  state.SetItemsProcessed(state.iterations());
  Label(state);
}

void Args(benchmark::internal::Benchmark* b, bool page) {
  for (int kind : {0, 1})
    for (std::int64_t n : {100000, 1000000}) {
      if (page) {
        b->Args({kind, n, 0});
        b->Args({kind, n, 1});
      } else {
        b->Args({kind, n});
      }
    }
}

BENCHMARK(BM_LeaderboardPage)->Apply([](auto* b) { Args(b, true); })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnRank)->Apply([](auto* b) { Args(b, false); })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FinishedRaceUpload)->Apply([](auto* b) { Args(b, false); })->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
